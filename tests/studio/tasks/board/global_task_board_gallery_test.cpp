// Pictures of the global task board (filters with "更多筛选" open, the list, a selected task in
// the preview panel) and of its three questions, in the light and the dark theme
// (gallery/global-task-board-<view>-<theme>.png in the build folder), for a person to look at.

#include "global_task_board_fixture.h"

#include "studio/tasks/board/task_preview_panel.h"
#include "support/test_paths.h"

#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace ltt::studio::tasks::test {
namespace {

class GlobalTaskBoardGallery : public GlobalTaskBoardTest {};

TEST_F(GlobalTaskBoardGallery, theBoardAndItsQuestionsInBothThemes)
{
    const QString folder = ltt::test::buildPath(QStringLiteral("gallery"));
    QDir().mkpath(folder);
    for (Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        const QString theme = brightness == Brightness::light ? QStringLiteral("light") : QStringLiteral("dark");
        open();
        m_board->selectTask(3);
        m_board->setStatusFilter(std::nullopt);
        QTest::mouseClick(m_board->sidebar()->moreFiltersHeader(), Qt::LeftButton);
        ASSERT_TRUE(ltt::test::spinUntil([&] { return m_board->sidebar()->moreFiltersOpening() == 1.0; }));
        // The open section sits below the fold of a 900 high window.
        auto* scroll = m_board->sidebar()->findChild<QScrollArea*>();
        ASSERT_TRUE(scroll);
        ASSERT_TRUE(ltt::test::spinUntil([&] { return scroll->verticalScrollBar()->maximum() > 300; }));
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QWidget* frame = m_board->previewPanel()->findChild<QWidget*>(QStringLiteral("panelFrame"));
        ASSERT_TRUE(ltt::test::spinUntil([&] { return frame->x() == 0 && !frame->graphicsEffect() && !m_board->graphicsEffect(); }));
        const QString board = folder + QStringLiteral("/global-task-board-board-%1.png").arg(theme);
        ASSERT_TRUE(m_window->grab().save(board)) << board.toStdString();

        for (const auto& [action, id, name] : std::vector<std::tuple<TaskAction, QString, QString>> {
                 {TaskAction::delete_, "6", "delete"}, {TaskAction::pause, "4", "pause"}, {TaskAction::cancel, "3", "cancel"}}) {
            m_board->handleTaskAction(id, action);
            TaskConfirmDialog* dialog = openDialog();
            ASSERT_TRUE(dialog);
            // Once the panel has faded in.
            ltt::test::spinFor(ModalPanelSettings {}.transitionMs + 100);
            const QString file = folder + QStringLiteral("/global-task-board-%1-%2.png").arg(name, theme);
            ASSERT_TRUE(m_window->grab().save(file)) << file.toStdString();
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
            ASSERT_TRUE(ltt::test::spinUntil([&] { return noDialogOpen(); }));
        }
        // Creation in the board's place.
        QTest::mouseClick(m_board->sidebar()->createButton(), Qt::LeftButton);
        ASSERT_TRUE(m_board->creationView());
        ltt::test::spinFor(700);
        const QString creation = folder + QStringLiteral("/global-task-board-creation-%1.png").arg(theme);
        ASSERT_TRUE(m_window->grab().save(creation)) << creation.toStdString();
        close();
    }
    // A narrow window: the 180 wide sidebar and a panel of 0.4 of the window.
    ThemeController::instance().setBrightness(Brightness::light, false);
    m_window->resize(880, 760);
    open();
    m_board->selectTask(1);
    QWidget* frame = m_board->previewPanel()->findChild<QWidget*>(QStringLiteral("panelFrame"));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return frame->x() == 0 && !frame->graphicsEffect() && !m_board->graphicsEffect(); }));
    EXPECT_EQ(m_board->sidebar()->width(), 180);
    EXPECT_EQ(m_board->previewPanel()->width(), 352);
    const QString narrow = folder + QStringLiteral("/global-task-board-narrow-light.png");
    ASSERT_TRUE(m_window->grab().save(narrow)) << narrow.toStdString();
}

} // namespace
} // namespace ltt::studio::tasks::test
