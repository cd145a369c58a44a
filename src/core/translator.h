#pragma once

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

namespace ltt {

// Texts by key from the JSON translation files (zh-CN, the default and fallback; zh-TW; en).
// A key is looked up in the current language, then in zh-CN, and is its own text when missing.
// Keys may be nested objects ("settings": {"title": …}) or flat dotted names.
class Translator {
public:
    static Translator& instance();

    // "zh-CN", "zh-TW" or "en"; anything else falls back to zh-CN.
    void setLocale(const QString& locale);
    QString locale() const { return m_locale; }

    QString text(const QString& key) const;
    bool contains(const QString& key) const;

    // Loads a language from a JSON file or resource; replaces what that language had.
    bool load(const QString& locale, const QString& path);

private:
    Translator();
    QHash<QString, QHash<QString, QString>> m_tables;
    QString m_locale = QStringLiteral("zh-CN");
};

// The text of `key` with "{}" replaced by `args` in order and "{name}" by `named`.
QString translate(const QString& key, const QStringList& args = {}, const QMap<QString, QString>& named = {});

} // namespace ltt
