/*
 * Pins the texts and icons that the cloud space shows for its files, from sizes, usage and dates
 * to icon paths, with most cases chosen at the edges where a unit, a zone or a fallback changes
 * the result.
 */
#include "workspace/resource_formatting.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace ltt::workspace {
namespace {

TEST(ResourceFormatting, fileSizePicksItsUnit)
{
    // The unit follows from the exact byte count, before rounding: 1048575 is one byte short of a
    // MB, so it stays in KB and rounds to 1024.0. KB and MB have one decimal, GB two, and a
    // negative size shows as 0 B.
    const std::pair<qint64, const char*> cases[] = {
        {-1, "0 B"},         {0, "0 B"},           {1023, "1023 B"},      {1024, "1.0 KB"},
        {512, "512 B"},      {1536, "1.5 KB"},    {1048575, "1024.0 KB"}, {1048576, "1.0 MB"}, {536870912, "512.0 MB"},
        {1073741823, "1024.0 MB"}, {1073741824, "1.00 GB"}, {5LL * 1073741824 + 536870912, "5.50 GB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(formatFileSize(bytes), QString::fromUtf8(text)) << bytes;
}

TEST(ResourceFormatting, usageLabelAndTooltip)
{
    // A total of 0 gives 0.00% instead of a division by zero. Use beyond the total shows its real
    // share, 200.00%, but the space left stops at 0 B.
    struct Case {
        qint64 total;
        qint64 used;
        const char* label;
        const char* tooltip;
    } cases[] = {
        {1073741824, 536870912, "我的云空间: 512.0 MB / 1.00 GB", "当前已使用 50.00%，剩余可用：512.0 MB"},
        {0, 0, "我的云空间: 0 B / 0.00 GB", "当前已使用 0.00%，剩余可用：0 B"},
        {1073741824, 2147483648, "我的云空间: 2.00 GB / 1.00 GB", "当前已使用 200.00%，剩余可用：0 B"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cloudUsageLabel(c.total, c.used), QString::fromUtf8(c.label));
        EXPECT_EQ(cloudUsageTooltip(c.total, c.used), QString::fromUtf8(c.tooltip));
    }
}

TEST(ResourceFormatting, datesAreLocalAndEmptyWhenUnreadable)
{
    // At 23:30 UTC many zones east of it already have the next day, so a missing conversion would
    // show there. The expected text is converted the same way and fits any zone.
    const QDateTime utc(QDate(2024, 3, 5), QTime(23, 30), QTimeZone::utc());
    const QDateTime local = utc.toLocalTime();
    EXPECT_EQ(formatResourceDate(QStringLiteral("2024-03-05T23:30:00Z")), local.toString(QStringLiteral("yyyy年MM月dd")));
    EXPECT_EQ(formatResourceDateTime(QStringLiteral("2024-03-05T23:30:00Z")), local.toString(QStringLiteral("yyyy年MM月dd HH:mm")));
    // This is 15:30 UTC on 5 March; the day depends on the machine's zone, the month does not.
    EXPECT_EQ(formatResourceDate(QStringLiteral("2024-03-05T23:30:00.123+08:00")).left(8), QStringLiteral("2024年03月"));
    EXPECT_EQ(formatResourceDate(QStringLiteral("yesterday")), QString());
    EXPECT_EQ(formatResourceDateTime(QString()), QString());
}

TEST(ResourceFormatting, fileTypeIcons)
{
    EXPECT_EQ(fileTypeIcon(QStringLiteral("pdf")), QStringLiteral("assets/icons/24x/file_pdf.svg"));
    EXPECT_EQ(fileTypeIcon(QStringLiteral("excel")), QStringLiteral("assets/icons/24x/file_csv.svg"));
    EXPECT_EQ(fileTypeIcon(QStringLiteral("markdown")), QStringLiteral("assets/icons/24x/file_md.svg"));
    // A type without an icon of its own falls back to the unknown one.
    EXPECT_EQ(fileTypeIcon(QStringLiteral("zip")), QStringLiteral("assets/icons/24x/file_unknown.svg"));
}

} // namespace
} // namespace ltt::workspace
