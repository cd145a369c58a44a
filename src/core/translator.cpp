/*
 * Turns a text key into wording of the chosen language. Each JSON translation file is flattened
 * into one hash of dotted keys, kept per language in a single process-wide instance. Choosing a
 * language loads its table on first use and swaps Qt's own translator along with it. A lookup
 * tries the chosen table, then the zh-CN one, and the placeholders are filled in last, on the text
 * that came out.
 */
#include "core/translator.h"

#include "core/logging.h"
#include "models/json.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace ltt {

namespace {
const QString kFallback = QStringLiteral("zh-CN");

// Joins the names on the way down with dots: {"settings": {"title": "X"}} is stored as
// "settings.title" = "X", the same entry a flat "settings.title" gives. Arrays, numbers, booleans
// and nulls are skipped, so a lookup of their key finds nothing.
void flatten(const Json& node, const QString& prefix, QHash<QString, QString>& out)
{
    if (node.is_object()) {
        for (auto it = node.begin(); it != node.end(); ++it) {
            const QString key = toQString(it.key());
            flatten(it.value(), prefix.isEmpty() ? key : prefix + QLatin1Char('.') + key, out);
        }
    } else if (node.is_string()) {
        out.insert(prefix, toQString(node.get<std::string>()));
    }
}

// Qt's own texts (the file dialog's labels and buttons) in the interface language, from Qt's
// translations (qtbase_zh_CN.qm, qtbase_zh_TW.qm); English is Qt's own.
void installQtTranslations(const QString& locale)
{
    static QPointer<QTranslator> installed; // owned by the application
    if (!QCoreApplication::instance())
        return;
    // Destroying a QTranslator also removes it from the application, and the QPointer turns null
    // by itself. It has to go before the return for English, or the previous language's Qt texts
    // would stay.
    delete installed.data();
    if (locale == QStringLiteral("en"))
        return;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Qt's file names use an underscore: "zh-CN" becomes "qtbase_zh_CN".
    const QString name = QStringLiteral("qtbase_") + QString(locale).replace(QLatin1Char('-'), QLatin1Char('_'));
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(name, folder)) {
        logWarn(QStringLiteral("[Translator] no Qt translations %1 in %2").arg(name, folder));
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
}

QString builtInTable(const QString& locale)
{
    if (locale != QStringLiteral("zh-CN") && locale != QStringLiteral("zh-TW") && locale != QStringLiteral("en"))
        return {};
    return QStringLiteral(":/translations/%1.json").arg(locale);
}

} // namespace

Translator& Translator::instance()
{
    static Translator translator;
    return translator;
}

// Only the fallback is read here; another language is read when it is chosen. Parsing the three
// files took a measurable part of the start-up before the first window.
Translator::Translator()
{
    load(kFallback, builtInTable(kFallback));
}

bool Translator::load(const QString& locale, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        logWarn(QStringLiteral("[Translator] cannot read %1").arg(path));
        return false;
    }
    const auto json = parseJson(file.readAll());
    if (!json) {
        logError(QStringLiteral("[Translator] malformed translation file %1").arg(path));
        return false;
    }
    // Filled apart and inserted only when complete, so a failed load leaves the language's earlier
    // table in place.
    QHash<QString, QString> table;
    flatten(*json, QString(), table);
    m_tables.insert(locale, std::move(table));
    return true;
}

void Translator::setLocale(const QString& locale)
{
    if (!m_tables.contains(locale)) {
        if (const QString path = builtInTable(locale); !path.isEmpty())
            load(locale, path);
    }
    // A language whose load failed has no table and ends up as zh-CN here; the next setLocale for
    // it tries the file again.
    m_locale = m_tables.contains(locale) ? locale : kFallback;
    installQtTranslations(m_locale);
}

bool Translator::contains(const QString& key) const
{
    return m_tables.value(m_locale).contains(key) || m_tables.value(kFallback).contains(key);
}

QString Translator::text(const QString& key) const
{
    auto it = m_tables.constFind(m_locale);
    if (it != m_tables.cend()) {
        auto found = it->constFind(key);
        if (found != it->cend())
            return *found;
    }
    auto fallback = m_tables.constFind(kFallback);
    if (fallback != m_tables.cend()) {
        auto found = fallback->constFind(key);
        if (found != fallback->cend())
            return *found;
    }
    return key;
}

QString translate(const QString& key, const QStringList& args, const QMap<QString, QString>& named)
{
    QString text = Translator::instance().text(key);
    for (const QString& arg : args) {
        // "{} of {}" with 3 and 10 becomes "3 of 10". Surplus arguments are ignored, and a "{}"
        // without an argument stays in the text.
        const qsizetype at = text.indexOf(QStringLiteral("{}"));
        if (at < 0)
            break;
        text.replace(at, 2, arg);
    }
    for (auto it = named.begin(); it != named.end(); ++it)
        text.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), it.value());
    return text;
}

} // namespace ltt
