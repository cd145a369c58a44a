#pragma once

#include "models/api_result.h"

#include <QString>

#include <memory>

class QSettings;

namespace ltt {

// The key-value settings store: text values in an INI file of the run-mode data folder. It is
// opened on first use, written atomically at every change and readable by its owner only (it
// holds the login token). Values are always text; a flag is on exactly when it reads "true".
class KeyValueStorage {
public:
    static constexpr const char* kFileName = "settings.ini";

    // The store in `path`; empty means the data folder's settings file.
    explicit KeyValueStorage(QString path = {});
    ~KeyValueStorage();

    // The stored text, or ApiError{Internal, ""} when the key is missing.
    [[nodiscard]] Result<QString> get(const QString& key) const;
    QString value(const QString& key, const QString& fallback = {}) const;
    bool flag(const QString& key, bool fallback = false) const;

    // A failure of the file reaches the caller as an error.
    Status set(const QString& key, const QString& value);
    Status remove(const QString& key);

    QString path() const { return m_path; }

private:
    QSettings& store() const;
    Status commit();

    QString m_path;
    mutable std::unique_ptr<QSettings> m_settings;
};

} // namespace ltt
