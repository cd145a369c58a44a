/*
 * Keeps text settings in an INI file that is opened at the first read or write. Reads and changes
 * reach it through store(), and set and remove then commit, so a change is on disk, or its error
 * known, before they return.
 */
#include "core/key_value_storage.h"

#include "core/app_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace ltt {

KeyValueStorage::KeyValueStorage(QString path) : m_path(std::move(path)) {}

KeyValueStorage::~KeyValueStorage() = default;

QSettings& KeyValueStorage::store() const
{
    if (!m_settings) {
        // The default path is settled only now, so a data folder set after construction still
        // counts; until then path() answers an empty string.
        auto* self = const_cast<KeyValueStorage*>(this);
        if (self->m_path.isEmpty())
            self->m_path = AppPaths::dataPath(QString::fromLatin1(kFileName));
        makeOwnerOnlyFolder(QFileInfo(m_path).absolutePath());
        // Create the file owner-only before the first write: the atomic writer keeps the
        // permissions of the file it replaces.
        if (!QFileInfo::exists(m_path)) {
            QFile file(m_path);
            if (file.open(QIODevice::WriteOnly))
                file.close();
        }
        // Applies to a file that already existed as well, narrowing wider permissions.
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        m_settings = std::make_unique<QSettings>(m_path, QSettings::IniFormat);
    }
    return *m_settings;
}

Result<QString> KeyValueStorage::get(const QString& key) const
{
    const QVariant v = store().value(key);
    // Only a missing key is invalid; a stored empty text is returned as a value.
    if (!v.isValid())
        return ApiError::absent();
    return v.toString();
}

QString KeyValueStorage::value(const QString& key, const QString& fallback) const
{
    const auto result = get(key);
    return result.ok() ? result.value() : fallback;
}

bool KeyValueStorage::flag(const QString& key, bool fallback) const
{
    const auto result = get(key);
    // Any other stored text, such as "1" or "TRUE", reads as off; the fallback serves missing keys
    // only.
    return result.ok() ? result.value() == QLatin1String("true") : fallback;
}

Status KeyValueStorage::set(const QString& key, const QString& value)
{
    store().setValue(key, value);
    return commit();
}

Status KeyValueStorage::remove(const QString& key)
{
    store().remove(key);
    return commit();
}

Status KeyValueStorage::commit()
{
    // Needs the store already open, which both callers ensure by going through store() first.
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        return ApiError(ErrorCode::Internal, QStringLiteral("settings store could not be written: %1").arg(m_path));
    return okStatus();
}

} // namespace ltt
