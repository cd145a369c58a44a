/*
 * Turns task data into the labels, colours and permitted actions the planned-task views show. The
 * functions keep no state and never read the clock: callers pass today's date in, so one pass over
 * many tasks cannot straddle midnight. Statuses and platforms go through lookup tables, and
 * unknown input falls back to a plain default.
 */
#include "tasks/planned/planned_task_display.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ltt::tasks::planned {

namespace {

struct StatusLook {
    const char* label;
    QRgb color;
};

// The switch has no default label, so a compiler can warn when a new status is left out. A value
// outside the listed ones ends at the last line and looks like a scheduled task.
StatusLook statusLook(TaskStatus status)
{
    switch (status) {
    case TaskStatus::scheduled: return {"计划中", 0xFF2196F3};
    case TaskStatus::inProgress: return {"进行中", 0xFFFF9800};
    case TaskStatus::completed: return {"已完成", 0xFF4CAF50};
    case TaskStatus::failed: return {"失败", 0xFFF44336};
    case TaskStatus::paused: return {"已暂停", 0xFF9E9E9E};
    case TaskStatus::timeout: return {"已超时", 0xFFFF5722};
    case TaskStatus::cancelled: return {"已取消", 0xFF9E9E9E};
    }
    return {"计划中", 0xFF2196F3};
}

struct PlatformLook {
    const char* key;
    const char* label;
    QRgb color;
};

// Order matters: a text holding two keys takes the first one listed.
constexpr std::array<PlatformLook, 9> kPlatforms {{
    {"weibo", "微博", 0xFFF44336},
    {"wechat", "微信", 0xFF4CAF50},
    {"bilibili", "B站", 0xFFFF4081},
    {"douyin", "抖音", 0xFF00BCD4},
    {"toutiao", "头条", 0xFFD32F2F},
    {"xiaohongshu", "小红书", 0xFFFF5252},
    {"baijiahao", "百家号", 0xFF2196F3},
    {"zhihu", "知乎", 0xFF2196F3},
    {"kuaishou", "快手", 0xFFFF9800},
}};

// Matches a key anywhere in the text and minds the case: "weibo_main" is found, "Weibo" is not.
// The pointer leads into the constant table, so it stays valid.
const PlatformLook* platformOf(const QString& text)
{
    for (const PlatformLook& look : kPlatforms) {
        if (text.contains(QLatin1String(look.key)))
            return &look;
    }
    return nullptr;
}

constexpr QRgb kGrey = 0xFF9E9E9E;

} // namespace

QString taskStatusLabel(TaskStatus status)
{
    return QString::fromUtf8(statusLook(status).label);
}

QColor taskStatusColor(TaskStatus status)
{
    return QColor::fromRgba(statusLook(status).color);
}

// Text with no known key is returned unchanged, and taskPlatformColor() makes it grey.
QString taskPlatformLabel(const QString& text)
{
    const PlatformLook* look = platformOf(text);
    return look ? QString::fromUtf8(look->label) : text;
}

QColor taskPlatformColor(const QString& text)
{
    const PlatformLook* look = platformOf(text);
    return QColor::fromRgba(look ? look->color : kGrey);
}

// The worst finding is tested first: a line holding both "完成" and "失败" gets the error colour.
QColor logEntryColor(const QString& line, const QColor& plainText)
{
    if (line.contains(QStringLiteral("错误")) || line.contains(QStringLiteral("失败")))
        return QColor(0xF4, 0x43, 0x36);
    if (line.contains(QStringLiteral("警告")))
        return QColor(0xFF, 0x98, 0x00);
    if (line.contains(QStringLiteral("成功")) || line.contains(QStringLiteral("完成")))
        return QColor(0x4C, 0xAF, 0x50);
    return plainText;
}

QString weekdayLabel(int dayOfWeek)
{
    static const std::array<QString, 7> labels {QStringLiteral("周一"), QStringLiteral("周二"), QStringLiteral("周三"),
                                                QStringLiteral("周四"), QStringLiteral("周五"), QStringLiteral("周六"),
                                                QStringLiteral("周日")};
    // The clamp keeps the index within 0 to 6. An invalid QDate has day 0 and so reads "周一".
    return labels[std::size_t(std::clamp(dayOfWeek, 1, 7) - 1)];
}

// Pads month and day: 7 March 2025 gives "2025年03月07日 (周五)".
QString formatDayWithWeekday(const QDate& date)
{
    return QStringLiteral("%1年%2月%3日 (%4)")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(weekdayLabel(date.dayOfWeek()));
}

QString dayGroupLabel(const QDate& date, const QDate& today)
{
    if (date == today)
        return QStringLiteral("今天");
    if (date == today.addDays(1))
        return QStringLiteral("明天");
    if (date == today.addDays(-1))
        return QStringLiteral("昨天");
    return QStringLiteral("%1月%2日").arg(date.month()).arg(date.day());
}

// Unlike dayGroupLabel(), it has no word for yesterday, which appears as month and day, such as
// "3月6日 09:05".
QString taskTimeLabel(const QDateTime& time, const QDate& today)
{
    const QString clock = time.time().toString(QStringLiteral("HH:mm"));
    const QDate date = time.date();
    if (date == today)
        return QStringLiteral("今天 ") + clock;
    if (date == today.addDays(1))
        return QStringLiteral("明天 ") + clock;
    return QStringLiteral("%1月%2日 ").arg(date.month()).arg(date.day()) + clock;
}

bool isWeekend(const QDate& date)
{
    return date.dayOfWeek() >= 6;
}

// Unpadded, as in "2025-3-7", so keys neither match ISO dates nor sort by date as text.
QString cellKeyFor(const QDate& date)
{
    return QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month()).arg(date.day());
}

// A task in progress gets neither edit nor details. The runner entry depends on the day alone, not
// on the status.
TaskPanelActions taskPanelActions(TaskStatus status, bool isToday)
{
    TaskPanelActions actions;
    actions.edit = status == TaskStatus::scheduled || status == TaskStatus::paused;
    actions.viewDetails = status == TaskStatus::completed || status == TaskStatus::failed
                          || status == TaskStatus::cancelled || status == TaskStatus::timeout;
    actions.showRunner = isToday;
    return actions;
}

QString taskPanelProgressText(TaskStatus status, double progress)
{
    // Written as !(progress > 0) so that NaN is turned away along with zero and negatives.
    if (status != TaskStatus::inProgress || !(progress > 0))
        return {};
    // Rounds to the nearest percent: 0.456 gives 45.6 + 0.5 = 46.1, shown as 46. Values above 1
    // are not capped.
    return QStringLiteral("进度: %1%").arg(qint64(std::floor(progress * 100 + 0.5)));
}

// A completed task reads 100 whatever its stored progress. Others are cut down, not rounded, so
// 0.999 shows 99 and 0.456 shows 45, one less than in taskPanelProgressText().
int taskDetailPercent(TaskStatus status, double progress)
{
    const double shown = status == TaskStatus::completed ? 1.0 : std::clamp(progress, 0.0, 1.0);
    // A hair above the product so that 0.29 reads 29, not 28.
    return int(shown * 100 + 1e-9);
}

} // namespace ltt::tasks::planned
