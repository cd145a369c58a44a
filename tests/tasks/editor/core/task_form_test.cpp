/*
 * Checks the rules beneath the task editor without a model: how a TaskForm is made, copied and
 * turned into a PlannedTask and back, and how accounts, validation, schedule, publishing and tile
 * widths are worked out. The current date or time is passed in where a rule needs it, so results
 * do not depend on the day of the run. copyTaskForm and toggleAccount return a new form, which the
 * tests must take over to see the change.
 */
#include "tasks/editor/core/task_editor_rules.h"
#include "tasks/editor/core/task_form.h"

#include "editor_fixture.h"

#include <gtest/gtest.h>

namespace ltt::tasks {
namespace {

using test::sampleHumans;

// An account with just the members these rules read. The invalid flag matters most: toggling,
// candidates, marks and validation each treat such an account in their own way.
platforms::PlatformEntity account(const QString& id, const QString& platform, bool invalid = false)
{
    platforms::PlatformEntity entity;
    entity.id = id;
    entity.platform = platform;
    entity.platformUsername = id + QStringLiteral("的账号");
    entity.isInvalid = invalid;
    return entity;
}

const QDate kToday(2024, 5, 1);

// 23:55 plus ten minutes is 00:05, so the date must move on to May 2 together with the time.
TEST(NewTaskForm, TodayRunsTenMinutesFromNowAndOverflowsIntoTheNextDay)
{
    const TaskForm late = newTaskForm(kToday, std::nullopt, {}, QDateTime(kToday, QTime(23, 55)));
    EXPECT_EQ(late.scheduledTime, QDateTime(kToday.addDays(1), QTime(0, 5)));
    EXPECT_TRUE(late.id.isEmpty());
    EXPECT_FALSE(late.isEditing);

    // For a day other than today the clock's own time is taken, without the ten minutes, and the
    // seconds are dropped: 14:27:33 becomes 14:27.
    const TaskForm later = newTaskForm(kToday.addDays(3), QStringLiteral("话题"), {}, QDateTime(kToday, QTime(14, 27, 33)));
    EXPECT_EQ(later.scheduledTime, QDateTime(kToday.addDays(3), QTime(14, 27)));
    EXPECT_EQ(later.title, QStringLiteral("话题"));
}

// An unset member of the changes means "keep", so it cannot also mean "empty"; that is what the
// clear flags are for. With d2 and the flag both given, the domain id ends up empty.
TEST(CopyTaskForm, AClearFlagWinsOverAValueGivenBesideIt)
{
    TaskForm form;
    form.domainId = QStringLiteral("d1");
    TaskFormChanges changes;
    changes.domainId = QStringLiteral("d2");
    changes.clearDomainId = true;
    changes.title = QStringLiteral("新标题");
    const TaskForm next = copyTaskForm(form, changes);
    EXPECT_FALSE(next.domainId.has_value());
    EXPECT_EQ(next.title, QStringLiteral("新标题"));
    // Unset members keep their field.
    EXPECT_EQ(copyTaskForm(form, {}).domainId, form.domainId);
}

TEST(TaskFormFromTask, TakesTheTasksVirtualHumanElseTheFirstAndTaskFromFormPrefersChosenObjects)
{
    const auto humans = sampleHumans();
    PlannedTask task;
    task.id = QStringLiteral("task-1");
    task.virtualHumanId = QStringLiteral("vh-2");
    task.domainId = QStringLiteral("d1");
    task.templateId = QStringLiteral("tpl-old");
    // Status and progress are set to unusual values to show that they do not survive the way
    // through the form: the task comes back as scheduled with a progress of 0.
    task.status = TaskStatus::paused;
    task.progress = 0.5;
    TaskForm form = taskFormFromTask(task, humans, {});
    EXPECT_TRUE(form.isEditing);
    EXPECT_EQ(form.virtualHuman, humans[1]);
    // An unknown id falls back to the first virtual human, and an empty list gives a null pointer,
    // which callers must expect.
    task.virtualHumanId = QStringLiteral("gone");
    EXPECT_EQ(taskFormFromTask(task, humans, {}).virtualHuman, humans[0]);
    EXPECT_EQ(taskFormFromTask(task, {}, {}).virtualHuman, nullptr);

    // The form now holds the ids d1 and tpl-old beside the objects d2 and tpl-new. The objects
    // win, since they are the later choice.
    form.domain = humans[0]->domains[1];
    form.chosenTemplate = test::ScriptedTemplates::make(QStringLiteral("tpl-new"));
    const PlannedTask back = taskFromForm(form);
    EXPECT_EQ(back.status, TaskStatus::scheduled);
    EXPECT_EQ(back.progress, 0.0);
    EXPECT_EQ(back.domainId, QStringLiteral("d2"));
    EXPECT_EQ(back.templateId, QStringLiteral("tpl-new"));
    // The form was built before the task's id was changed to "gone", so it still has vh-2.
    EXPECT_EQ(back.virtualHumanId, QStringLiteral("vh-2"));
    EXPECT_FALSE(back.webSearchEnabled);
}

TEST(ToggleAccount, AnInvalidAccountKeepsItsIdButAddsNoPlatformAndThePublishSwitchKeepsTheChoice)
{
    TaskForm form;
    form.availableAccounts = {account(QStringLiteral("a1"), QStringLiteral("toutiao")),
                              account(QStringLiteral("a2"), QStringLiteral("xiaohongshu"), true),
                              account(QStringLiteral("a3"), QStringLiteral("toutiao"))};
    // a2 is invalid: its id is kept as chosen, but its platform is not added to the targets.
    form = toggleAccount(form, QStringLiteral("a2"));
    EXPECT_EQ(form.targetAccountIds, QStringList {QStringLiteral("a2")});
    EXPECT_TRUE(form.targetPlatformIds.isEmpty());
    form = toggleAccount(form, QStringLiteral("a1"));
    form = toggleAccount(form, QStringLiteral("a3"));
    // a1 and a3 are on the same platform, which is listed once.
    EXPECT_EQ(form.targetPlatformIds, QStringList {QStringLiteral("toutiao")});
    form = toggleAccount(form, QStringLiteral("a1"));
    EXPECT_EQ(form.targetAccountIds, (QStringList {QStringLiteral("a2"), QStringLiteral("a3")}));

    // An empty id flips the publish switch instead of an account. Two further flips bring it back
    // to on, and a2 and a3 stay chosen throughout.
    form = toggleAccount(form, QString());
    EXPECT_TRUE(form.shouldPublish);
    form = toggleAccount(toggleAccount(form, QString()), QString());
    EXPECT_TRUE(form.shouldPublish);
    EXPECT_EQ(form.targetAccountIds.size(), 2);
}

// A message of nullopt means that the form passes. The virtual human comes last with a default, so
// only the cases about it need to name it.
struct ValidationCase {
    const char* name;
    int secondsFromNow;
    QString title;
    bool publish;
    QStringList accounts;
    std::optional<bool> images;
    std::optional<QString> message;
    bool canSubmit;
    std::optional<QString> virtualHumanId = QStringLiteral("vh-1");
};

// The two functions answer different questions. canSubmitTask gets no clock and is the looser one:
// a title of spaces or a missing virtual human still passes it, although validation then gives a
// message.
TEST(ValidateTaskEditor, ShowsTheTimeFirstThenTheFirstContentMessage)
{
    const QDateTime now(kToday, QTime(10, 0));
    const QStringList xhs {QStringLiteral("x1")};
    // The first case breaks two rules and shows the time message. Being 30 seconds late is
    // tolerated, 120 seconds is not. The pictures rule applies only while publishing is on, and an
    // empty virtual human id counts as none.
    const ValidationCase cases[] = {
        {"past time and empty title", -120, QString(), false, {}, std::nullopt, kPastTimeMessage, false},
        {"thirty seconds late passes", -30, QStringLiteral("标题"), false, {}, std::nullopt, std::nullopt, true},
        {"a title of spaces", 60, QStringLiteral("   "), false, {}, std::nullopt, kEmptyTitleMessage, true},
        {"publishing without an account", 60, QStringLiteral("标题"), true, {}, std::nullopt, kNoAccountMessage, false},
        {"xiaohongshu without pictures", 60, QStringLiteral("标题"), true, xhs, false, kXiaohongshuImagesMessage, true},
        {"xiaohongshu with pictures", 60, QStringLiteral("标题"), true, xhs, true, std::nullopt, true},
        {"xiaohongshu chosen but not publishing", 60, QStringLiteral("标题"), false, xhs, std::nullopt, std::nullopt, true},
        {"no virtual human", 60, QStringLiteral("标题"), false, {}, std::nullopt, kNoVirtualHumanMessage, true, std::nullopt},
        {"an empty virtual human id", 60, QStringLiteral("标题"), false, {}, std::nullopt, kNoVirtualHumanMessage, true, QString()},
    };
    for (const ValidationCase& c : cases) {
        TaskForm form;
        form.scheduledTime = now.addSecs(c.secondsFromNow);
        form.shouldPublish = c.publish;
        form.targetAccountIds = c.accounts;
        form.imageGenerationEnabled = c.images;
        form.virtualHumanId = c.virtualHumanId;
        // x1 is invalid, yet the rule about pictures still applies to it, because it looks at the
        // chosen ids and not at whether the accounts work.
        form.availableAccounts = {account(QStringLiteral("x1"), QStringLiteral("xiaohongshu"), true)};
        EXPECT_EQ(taskEditorValidationMessage(form, c.title, now), c.message) << c.name;
        EXPECT_EQ(canSubmitTask(c.title, form), c.canSubmit) << c.name;
    }
}

TEST(ScheduleRules, QuickPicksLabelsAndHighlights)
{
    const auto& chips = quickPickChips();
    ASSERT_EQ(chips.size(), 9u);
    // Chips are picked by position here, so the label is checked first to catch a change in their
    // order.
    const QuickPickChip& plusHour = chips[6];
    ASSERT_EQ(plusHour.label, QStringLiteral("+1小时"));
    // 23:30 plus one hour crosses midnight, so the result is 00:30 on May 2, which the label then
    // calls tomorrow.
    const QDateTime moved = quickPickTime(plusHour, QDateTime(kToday, QTime(23, 30)), kToday);
    EXPECT_EQ(moved, QDateTime(kToday.addDays(1), QTime(0, 30)));
    EXPECT_EQ(scheduleDateLabel(moved.date(), kToday), QStringLiteral("明天"));
    EXPECT_EQ(scheduleDateLabel(kToday.addDays(2), kToday), QStringLiteral("后天"));
    EXPECT_EQ(scheduleDateLabel(QDate(2024, 3, 5), kToday), QStringLiteral("3月5日"));
    EXPECT_EQ(scheduleTimeText(QTime(9, 5)), QStringLiteral("09:05"));

    // The 45 seconds do not keep the noon chip from lighting up, so the comparison is by the
    // minute. No other chip may be lit with it.
    const QDateTime noon(kToday, QTime(12, 0, 45));
    std::vector<QString> lit;
    for (const QuickPickChip& chip : chips)
        if (quickPickHighlighted(chip, noon, kToday))
            lit.push_back(chip.label);
    EXPECT_EQ(lit, std::vector<QString> {QStringLiteral("今天中午 12 点")});
    // With today set one day back, the same moment falls on tomorrow and the chip stays unlit.
    EXPECT_FALSE(quickPickHighlighted(chips[1], noon, kToday.addDays(-1)));
    // Twice "+15分钟" adds to the scheduled time, not to now.
    EXPECT_EQ(quickPickTime(chips[4], quickPickTime(chips[4], noon, kToday), kToday), noon.addSecs(30 * 60));

    // A scheduled date in the past opens the picker on today instead. Changing only the date or
    // only the time keeps the other part but drops the seconds.
    EXPECT_EQ(datePickerInitialDate(kToday.addDays(-4), kToday), kToday);
    EXPECT_EQ(withScheduleDate(noon, kToday.addDays(5)), QDateTime(kToday.addDays(5), QTime(12, 0)));
    EXPECT_EQ(withScheduleTime(noon, 8, 15), QDateTime(kToday, QTime(8, 15)));
}

TEST(PublishRules, CandidatesAreValidKnownAccountsGroupedAndMarksCountInvalidOnes)
{
    const PlatformAccounts accounts = {account(QStringLiteral("a"), QStringLiteral("xiaohongshu")),
                                       account(QStringLiteral("b"), QStringLiteral("toutiao")),
                                       account(QStringLiteral("c"), QStringLiteral("xiaohongshu")),
                                       account(QStringLiteral("d"), QStringLiteral("wechat")),
                                       account(QStringLiteral("e"), QStringLiteral("toutiao"), true)};
    QStringList ids;
    for (const auto& entry : candidateAccounts(accounts))
        ids.push_back(entry.id);
    // d is left out for its platform and e because it is invalid. a and c are brought together
    // ahead of b, although b stood between them.
    EXPECT_EQ(ids, (QStringList {QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("b")}));
    // Marks are less strict than candidates: the invalid e still marks its platform, while the
    // unknown id "gone" is skipped.
    const PublishMarks marks = publishMarks({QStringLiteral("e"), QStringLiteral("gone")}, accounts);
    EXPECT_TRUE(marks.toutiao);
    EXPECT_FALSE(marks.xiaohongshu);
    EXPECT_EQ(publishPlatformInfo(QStringLiteral("wechat")).logo, QStringLiteral("assets/images/platform_logos/default.png"));
}

TEST(TileRules, TilesOfAboutAHundredFillEachRow)
{
    // The tiles share the full width: 550 gives 5 of 110 and 880 gives 8 of 110. A width of 60 is
    // below one tile but still gets one, which avoids a division by zero.
    const std::pair<int, std::pair<int, double>> cases[] = {{550, {5, 110.0}}, {880, {8, 110.0}}, {100, {1, 100.0}}, {60, {1, 60.0}}};
    for (const auto& [width, expected] : cases) {
        EXPECT_EQ(tilesPerRow(width), expected.first) << width;
        EXPECT_DOUBLE_EQ(tileWidth(width), expected.second) << width;
    }
}

} // namespace
} // namespace ltt::tasks
