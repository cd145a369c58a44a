/*
 * Turns byte counts, ISO timestamps and file type names into display text and icon paths. Both
 * date functions go through one parser with different patterns, and the usage label and tooltip
 * build on the size formatter. Nothing here reports an error: input that does not fit gives a
 * fallback text, an empty string or a shared icon.
 */
#include "workspace/resource_formatting.h"

#include <QDateTime>

namespace ltt::workspace {

namespace {

constexpr double kGigabyte = 1073741824.0;

QString formatDate(const QString& createdAt, const QString& pattern)
{
    const QDateTime time = QDateTime::fromString(createdAt.trimmed(), Qt::ISODateWithMs);
    if (!time.isValid())
        return {};
    // A text without a zone is read as local time and stays as written; one ending in Z is shifted
    // to the local zone.
    return time.toLocalTime().toString(pattern);
}

} // namespace

QString formatFileSize(qint64 bytes)
{
    if (bytes < 0)
        return QStringLiteral("0 B");
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    // The unit is chosen before rounding: 1536 bytes gives "1.5 KB".
    const double k = double(bytes) / 1024.0;
    if (k < 1024)
        return QString::number(k, 'f', 1) + QStringLiteral(" KB");
    const double m = k / 1024.0;
    if (m < 1024)
        return QString::number(m, 'f', 1) + QStringLiteral(" MB");
    return QString::number(m / 1024.0, 'f', 2) + QStringLiteral(" GB");
}

QString formatResourceDate(const QString& createdAt)
{
    return formatDate(createdAt, QStringLiteral("yyyy年MM月dd"));
}

QString formatResourceDateTime(const QString& createdAt)
{
    return formatDate(createdAt, QStringLiteral("yyyy年MM月dd HH:mm"));
}

QString fileTypeIcon(const QString& fileType)
{
    static const std::pair<const char*, const char*> kIcons[] = {
        {"pdf", "assets/icons/24x/file_pdf.svg"},   {"word", "assets/icons/24x/file_word.svg"},
        {"excel", "assets/icons/24x/file_csv.svg"}, {"ppt", "assets/icons/24x/file_ppt.svg"},
        {"text", "assets/icons/24x/file_txt.svg"},  {"markdown", "assets/icons/24x/file_md.svg"},
    };
    for (const auto& [type, asset] : kIcons) {
        // The match is exact and case-sensitive, so "PDF" gets the unknown icon.
        if (fileType == QLatin1String(type))
            return QString::fromLatin1(asset);
    }
    return QStringLiteral("assets/icons/24x/file_unknown.svg");
}

double cloudUsagePercentage(qint64 total, qint64 used)
{
    return total == 0 ? 0.0 : double(used) / double(total) * 100.0;
}

QString cloudUsageLabel(qint64 total, qint64 used)
{
    return QStringLiteral("我的云空间: ") + formatFileSize(used) + QStringLiteral(" / ")
        + QString::number(double(total) / kGigabyte, 'f', 2) + QStringLiteral(" GB");
}

QString cloudUsageTooltip(qint64 total, qint64 used)
{
    // Usage above the total makes the difference negative, which formatFileSize shows as "0 B".
    return QStringLiteral("当前已使用 ") + QString::number(cloudUsagePercentage(total, used), 'f', 2)
        + QStringLiteral("%，剩余可用：") + formatFileSize(total - used);
}

} // namespace ltt::workspace
