#pragma once

// The small texts the cloud-space screens share: sizes, dates, the usage figures and the icon
// of a file type.

#include <QString>

namespace ltt::workspace {

// "0 B" below 0, "n B" below 1024, then KB and MB with one decimal, GB with two.
QString formatFileSize(qint64 bytes);

// The ISO date-time in local time as "yyyy年MM月dd" (without 日), or "" when it does not parse.
QString formatResourceDate(const QString& createdAt);
// The same with " HH:mm".
QString formatResourceDateTime(const QString& createdAt);

// The asset of a file type's icon ("assets/icons/24x/file_pdf.svg", …; unknown types share one).
QString fileTypeIcon(const QString& fileType);
inline constexpr int kDefaultFileIconSize = 66;

// used / total × 100, or 0 for an empty space.
double cloudUsagePercentage(qint64 total, qint64 used);
// "我的云空间: 512.0 MB / 1.00 GB": the used amount in its unit, the total always in GB.
QString cloudUsageLabel(qint64 total, qint64 used);
// "当前已使用 50.00%，剩余可用：512.0 MB".
QString cloudUsageTooltip(qint64 total, qint64 used);

} // namespace ltt::workspace
