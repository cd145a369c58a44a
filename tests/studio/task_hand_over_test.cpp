/*
 * Checks the plain rules behind handing a task over: a controller that tells its listeners about
 * new quick-create data, the lookup of a task by id, the shared selected id and the width of the
 * preview panel. None of it needs a window or a back end. The selected id is static state, so it
 * outlives a test unless that test clears it.
 */
#include "studio/studios/quick_create_task.h"
#include "studio/tasks/global_task.h"
#include "studio/tasks/global_task_selection.h"

#include <gtest/gtest.h>

namespace ltt::studio {
namespace {

TEST(QuickCreateTaskControllerTest, anEqualValueCallsNoListenerAndAnotherCallsEachInOrder)
{
    QuickCreateTaskController controller;
    QStringList calls;
    controller.addListener([&calls](const QuickCreateTaskData& data) { calls << QStringLiteral("first ") + data.title.value_or(QString()); });
    const int second = controller.addListener([&calls](const QuickCreateTaskData&) { calls << QStringLiteral("second"); });

    controller.setValue({true, QStringLiteral("A"), QString()});
    controller.setValue({true, QStringLiteral("A"), QString()});
    EXPECT_EQ(calls, (QStringList {QStringLiteral("first A"), QStringLiteral("second")}));

    // Dismissing counts as a change for the remaining listener: two calls from the first setValue
    // plus one from the first dismiss make 3. The second dismiss finds an equal value and calls
    // nobody.
    controller.removeListener(second);
    controller.dismiss();
    controller.dismiss();
    EXPECT_EQ(calls.size(), 3);
    EXPECT_FALSE(controller.value().showDialog);
    // Dismissing resets the title "A" as well as the flag, so both texts print as null.
    EXPECT_EQ(controller.toText(),
              QStringLiteral("QuickCreateTaskController(QuickCreateTaskData(showDialog: false, title: null, description: null))"));
}

TEST(GlobalTaskSelectionRules, aTaskIsFoundByIdAndAnEmptyListHasNoPosition)
{
    std::vector<GlobalTask> tasks(3);
    tasks[0].id = QStringLiteral("a");
    tasks[1].id = QStringLiteral("b");
    tasks[2].id = QStringLiteral("b");
    // findTaskIndex has three answers: no value for an empty list, -1 for an id missing from a
    // filled one, else the first match, here 1 although index 2 has the same id. taskPosition
    // gives no value in both failing cases.
    EXPECT_EQ(findTaskIndex({}, QStringLiteral("a")), std::nullopt);
    EXPECT_EQ(findTaskIndex(tasks, QStringLiteral("b")), 1);
    EXPECT_EQ(findTaskIndex(tasks, QStringLiteral("z")), -1);
    EXPECT_EQ(taskPosition(tasks, QStringLiteral("b")), 1);
    EXPECT_EQ(taskPosition(tasks, QStringLiteral("z")), std::nullopt);
    EXPECT_EQ(taskPosition({}, QStringLiteral("a")), std::nullopt);

    GlobalTaskSelectionState::setSelectedTaskId(QStringLiteral("b"));
    EXPECT_EQ(GlobalTaskSelectionState::selectedTaskId(), QStringLiteral("b"));
    GlobalTaskSelectionState::clear();
    EXPECT_EQ(GlobalTaskSelectionState::selectedTaskId(), std::nullopt);
}

TEST(GlobalTaskSelectionRules, thePreviewPanelWidthFollowsTheWindowWithinItsBounds)
{
    // Below 900 the widths fit 0.4 of the window, cut to a whole number and at least 280: 500
    // gives 280, 899 gives 359. From 900 on they are fixed steps, so the panel narrows from 359 to
    // 350 at that border.
    const std::pair<int, int> cases[] = {{500, 280}, {800, 320}, {899, 359}, {900, 350}, {1100, 350},
                                         {1200, 400}, {1599, 400}, {1600, 420}, {2000, 420}};
    for (const auto& [window, panel] : cases)
        EXPECT_EQ(taskPreviewPanelWidth(window), panel) << window;
}

} // namespace
} // namespace ltt::studio
