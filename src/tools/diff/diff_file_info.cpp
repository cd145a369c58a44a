/*
 * Turns files for comparison into loosely typed variants and back, writing and reading through one
 * set of keys; the list reader applies the single-entry reader to each entry and keeps what it
 * accepts.
 */
#include "tools/diff/diff_file_info.h"

namespace ltt::diff {

namespace {

const QString kName = QStringLiteral("name");
const QString kContent = QStringLiteral("content");
const QString kLanguage = QStringLiteral("language");
const QString kLastModified = QStringLiteral("lastModified");

// Goes by the exact stored type, so a time given as a number is not converted and ends as an
// invalid date-time.
QDateTime readTime(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.metaType().id() == QMetaType::QString)
        return QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    return {};
}

QString readText(const QVariantMap& map, const QString& key)
{
    // A missing key gives an invalid variant, which fails the type test; so does a number, so 42
    // reads as "" and not "42".
    const QVariant value = map.value(key);
    return value.metaType().id() == QMetaType::QString ? value.toString() : QString();
}

} // namespace

QVariantMap DiffFileInfo::toVariantMap() const
{
    return {{kName, name}, {kContent, content}, {kLanguage, language}, {kLastModified, lastModified}};
}

std::optional<DiffFileInfo> DiffFileInfo::fromVariant(const QVariant& value)
{
    // Tested before the map check, which would refuse a directly held record. An empty map does
    // pass that check and yields a file with empty fields.
    if (value.metaType() == QMetaType::fromType<DiffFileInfo>())
        return value.value<DiffFileInfo>();
    if (value.metaType().id() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = value.toMap();
    return DiffFileInfo {readText(map, kName), readText(map, kContent), readText(map, kLanguage),
                         readTime(map.value(kLastModified))};
}

QList<DiffFileInfo> diffFilesFromVariantList(const QVariantList& list)
{
    QList<DiffFileInfo> files;
    for (const QVariant& entry : list) {
        if (auto file = DiffFileInfo::fromVariant(entry))
            files.append(*file);
    }
    return files;
}

} // namespace ltt::diff
