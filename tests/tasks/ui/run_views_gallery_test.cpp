/*
 * Renders the run views to PNG files for people to look at, once in the light theme and once in
 * the dark one. A task loaded through the service feeds the views, each is framed and grabbed in
 * turn, and the theme decides the file name. The checks cover only that the pictures can be saved,
 * not how they look.
 */
#include "run_fixture.h"

#include "kit/theme.h"
#include "support/screenshots.h"
#include "tasks/ui/execution_result_text.h"
#include "tasks/ui/hot_article_creation_view.h"
#include "tasks/ui/run_status_views.h"
#include "tasks/ui/task_result_view.h"
#include "tasks/ui/upcoming_task_view.h"

#include <QDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace ltt::tasks::test {
namespace {

// Screenshots of the run views in both themes, in the build's gallery/run-views.
class RunViewsGallery : public RunViewsTest {
protected:
    void shoot(QWidget* view, const QString& name, QSize size = {520, 640})
    {
        // The frame lives on the stack and becomes the view's parent, so it deletes the view on
        // return. Callers therefore pass a fresh view from new and keep no pointer to it.
        QWidget frame;
        frame.setAutoFillBackground(true);
        QPalette palette = frame.palette();
        palette.setColor(QPalette::Window, appColors().surface);
        frame.setPalette(palette);
        auto* layout = new QVBoxLayout(&frame);
        layout->setContentsMargins(0, 0, 0, 0);
        view->setParent(&frame);
        layout->addWidget(view);
        frame.resize(size);
        frame.show();
        ltt::test::spinFor(400);
        const QString theme = isDarkTheme() ? QStringLiteral("dark") : QStringLiteral("light");
        EXPECT_TRUE(frame.grab().save(ltt::test::galleryFile(QStringLiteral("run-views/%1-%2.png").arg(name, theme))));
    }
};

TEST_F(RunViewsGallery, eachViewInBothThemes)
{
    addTask("城市夜跑：年轻人的新社交方式", at(10, 1, 1));
    awaitDone(m_service->refreshTaskList(true));
    PlannedTask task = m_service->state().tasks.front();
    // The theme is switched before the views are made, so both their construction and the frame's
    // surface colour read the same theme.
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        shoot(new NoRunningTaskView, QStringLiteral("none"));
        shoot(new TaskStartingView(task), QStringLiteral("starting"));
        shoot(new UpcomingTaskView(*m_controller), QStringLiteral("upcoming"));
        shoot(new TaskResultView(task, true, std::nullopt, task.title), QStringLiteral("success"));
        shoot(new TaskResultView(task, false, QStringLiteral("boom\n第二行"), std::nullopt), QStringLiteral("failure"));
        shoot(new ExecutionResultText(Json {{"content", "# 标题\n\n正文 `code`\n\n```\nint x;\n```"}}, isDarkTheme()),
              QStringLiteral("result-markdown"));
        shoot(new HotArticleCreationView(*m_controller, task, HotArticleCreationInputs {QString(), task.title, {}, nullptr}),
              QStringLiteral("import-failed"));
    }
    // The theme controller is a shared instance, so light is put back for whatever runs next in
    // this process.
    ThemeController::instance().setBrightness(Brightness::light, false);
}

} // namespace
} // namespace ltt::tasks::test
