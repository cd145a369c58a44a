#pragma once

// The rules of the task editor that need no widget: the account toggle, the check before a
// save, the submit button's enabling, the schedule section's labels and quick picks, the publish
// section's candidates and marks, and the width of tiles that fill a row.

#include "tasks/editor/core/task_form.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace ltt::tasks {

inline const QString kPastTimeMessage = QStringLiteral("所选时间已过，请选择未来时间");
inline const QString kEmptyTitleMessage = QStringLiteral("请输入任务标题");
inline const QString kNoVirtualHumanMessage = QStringLiteral("请选择虚拟人");
inline const QString kNoAccountMessage = QStringLiteral("请选择至少一个发布账号");
inline const QString kXiaohongshuImagesMessage = QStringLiteral("发布到小红书必须要求进行图片生成");
// A time this far behind now still passes the check.
inline constexpr int kAllowedLatenessSeconds = 60;

// The platforms of the chosen accounts in choice order, each once; ids without an account and
// invalid accounts add nothing.
[[nodiscard]] QStringList platformsOfAccounts(const QStringList& accountIds, const PlatformAccounts& accounts);

// The empty id toggles publishing (the accounts stay chosen); another id is added or removed
// and the platforms are rebuilt.
[[nodiscard]] TaskForm toggleAccount(const TaskForm& form, const QString& accountId);

// The one message a save attempt shows, none when it may go on. The time comes first; a task
// needs a persona to run, so one without any is refused after the title.
[[nodiscard]] std::optional<QString> taskEditorValidationMessage(const TaskForm& form, const QString& titleText,
                                                                 const QDateTime& now);

// The title untrimmed, and an account when publishing.
[[nodiscard]] bool canSubmitTask(const QString& titleText, const TaskForm& form);

// ---- schedule ------------------------------------------------------------------------------

struct QuickPickChip {
    QString label;
    int fixedHour = -1;      // a fixed time of today, or
    int addMinutes = 0;      // a duration added to the scheduled time
    [[nodiscard]] bool isFixed() const { return fixedHour >= 0; }
};

// The nine chips in their order.
[[nodiscard]] const std::vector<QuickPickChip>& quickPickChips();
[[nodiscard]] QDateTime quickPickTime(const QuickPickChip& chip, const QDateTime& scheduled, const QDate& today);
// A fixed chip whose time equals the scheduled one to the minute.
[[nodiscard]] bool quickPickHighlighted(const QuickPickChip& chip, const QDateTime& scheduled, const QDate& today);

// "今天", "明天", "后天", else "3月5日".
[[nodiscard]] QString scheduleDateLabel(const QDate& date, const QDate& today);
// "09:05".
[[nodiscard]] QString scheduleTimeText(const QTime& time);

// The picker's range, today to today + 365 days, and its first date: the scheduled one, moved up
// to today for a task of an earlier day.
inline constexpr int kDatePickerDays = 365;
[[nodiscard]] QDate datePickerInitialDate(const QDate& scheduled, const QDate& today);
// The scheduled time moved to another date or another hour and minute; seconds 0.
[[nodiscard]] QDateTime withScheduleDate(const QDateTime& scheduled, const QDate& date);
[[nodiscard]] QDateTime withScheduleTime(const QDateTime& scheduled, int hour, int minute);

// ---- publish -------------------------------------------------------------------------------

struct PublishPlatformInfo {
    QString key;
    QString name;
    QString logo; // asset path
};

// The eight known platforms in order; lookup of any other key gives the key as name and the
// default logo.
[[nodiscard]] const std::vector<PublishPlatformInfo>& knownPublishPlatforms();
[[nodiscard]] PublishPlatformInfo publishPlatformInfo(const QString& key);

// Valid accounts of known platforms, grouped by platform in order of first occurrence.
[[nodiscard]] PlatformAccounts candidateAccounts(const PlatformAccounts& accounts);

struct PublishMarks {
    bool xiaohongshu = false;
    bool toutiao = false;
};
// What the chosen accounts are (invalid ones count; unknown ids are skipped).
[[nodiscard]] PublishMarks publishMarks(const QStringList& accountIds, const PlatformAccounts& accounts);

// ---- tiles ---------------------------------------------------------------------------------

inline constexpr int kTileBaseWidth = 100;
inline constexpr int kTileHeight = 90;
// As many tiles of about 100 px as fit in `available`, at least one: W / floor(W / 100).
[[nodiscard]] int tilesPerRow(int available);
[[nodiscard]] double tileWidth(int available);

} // namespace ltt::tasks
