#include "core/key_value_storage.h"
#include "core/service_registry.h"
#include "local-backend/task_routes.h"
#include "shell/kit/modal_panel.h"
#include "shell/kit/toasts.h"
#include "shell/router.h"
#include "support/backend_test.h"
#include "tasks/planned/calendar_month.h"
#include "tasks/planned/planned_calendar_area.h"
#include "tasks/planned/planned_creation_guide.h"
#include "tasks/planned/planned_creation_page.h"
#include "tasks/planned/task_editor_opener.h"
#include "tasks/planned/task_panel.h"
#include "tasks/planned_creation_bloc.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace ltt::tasks::planned {
namespace {

using ltt::test::spinFor;
using ltt::test::spinUntil;

class PlannedCreationPageTest : public ltt::test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        signInOnAStoreOfItsOwn(m_folder.path());
        m_store = std::make_shared<PlannedCreationBloc>();
        ServiceRegistry::instance().registerSingleton<PlannedCreationBloc>(m_store);
        setGuideShown(true);
        TaskEditorOpener opener;
        opener.openNewTask = [this](const QWidget*, NewTaskEditorRequest request) { m_newEditors.push_back(std::move(request)); };
        opener.openExistingTask = [this](const QWidget*, ExistingTaskEditorRequest request) { m_editEditors.push_back(std::move(request)); };
        setTaskEditorOpener(opener);
        m_window.resize(1280, 800);
        m_window.show();
    }
    void TearDown() override
    {
        for (ModalPanel* panel : ModalPanel::openPanels())
            panel->close();
        spinUntil([] { return ModalPanel::openPanels().empty(); });
        delete m_page;
        setTaskEditorOpener({});
        m_store->close();
        ServiceRegistry::instance().reset();
        BackendTest::TearDown();
    }
    void setGuideShown(bool shown)
    {
        (void)ServiceRegistry::instance().get<KeyValueStorage>()->set(QStringLiteral("has_shown_planned_creation_tutorial"),
                                                                       shown ? QStringLiteral("true") : QStringLiteral("no"));
    }
    PlannedCreationPage* openPage(std::optional<QVariantMap> extra = std::nullopt)
    {
        PlannedCreationPageDeps deps;
        deps.runningTask = [this] { return m_running; };
        deps.expandRunnerPanel = [] {};
        m_page = new PlannedCreationPage(std::move(extra), deps, &m_window);
        m_page->resize(m_window.size());
        m_page->show();
        EXPECT_TRUE(spinUntil([&] { return m_page->calendarArea() && !m_page->calendarArea()->isLoadingAccounts()
                                           && !m_page->calendarArea()->isLoadingMonth(); }));
        return m_page;
    }
    std::string addTask(const std::string& title, const QDateTime& when, const std::string& status = "scheduled")
    {
        const auto task = backend::TaskRoutes::addTask(m_backend, backend::LocalBackend::kDemoUserId,
                                                       {{"title", title}, {"scheduledTime", toStd(taskWireTime(when))}, {"status", status}});
        return task.value("id", std::string());
    }
    int requestsTo(const std::string& suffix) const
    {
        int count = 0;
        for (const auto& request : m_backend.requests()) {
            if (request.method == "POST" && request.path.size() >= suffix.size()
                && request.path.compare(request.path.size() - suffix.size(), suffix.size(), suffix) == 0)
                ++count;
        }
        return count;
    }
    template <typename T>
    static T* openContent()
    {
        for (ModalPanel* panel : ModalPanel::openPanels()) {
            if (panel->isClosed())
                continue;
            if (auto* content = qobject_cast<T*>(panel->content()))
                return content;
            if (auto* inside = panel->content() ? panel->content()->findChild<T*>() : nullptr)
                return inside;
        }
        return nullptr;
    }
    static QVariantMap routeExtra(bool open, qint64 timestamp, const std::optional<QString>& title = std::nullopt)
    {
        QVariantMap extra {{"autoOpenTaskEditor", open}, {"date", QDateTime::currentDateTime()}, {"timestamp", timestamp}};
        if (title)
            extra.insert(QStringLiteral("initTitle"), *title);
        return extra;
    }
    PlannedTask storedTask(const QString& id) const
    {
        for (const PlannedTask& task : m_store->state().tasks) {
            if (task.id == id)
                return task;
        }
        ADD_FAILURE() << "no task " << id.toStdString();
        return {};
    }

    QTemporaryDir m_folder;
    QWidget m_window;
    std::shared_ptr<PlannedCreationBloc> m_store;
    PlannedCreationPage* m_page = nullptr;
    std::vector<NewTaskEditorRequest> m_newEditors;
    std::vector<ExistingTaskEditorRequest> m_editEditors;
    std::optional<QString> m_running;
};

TEST_F(PlannedCreationPageTest, routeRequestOpensTheEditorForTodayWithItsTitleOnce)
{
    openPage(routeExtra(true, 1, QStringLiteral("城市夜跑")));
    ASSERT_TRUE(spinUntil([&] { return m_newEditors.size() == 1; }));
    EXPECT_EQ(m_newEditors[0].day.date(), QDate::currentDate());
    EXPECT_EQ(m_newEditors[0].initialTitle, QStringLiteral("城市夜跑"));
    EXPECT_FALSE(m_newEditors[0].virtualHumans.empty());
    m_page->takeRouteExtra(routeExtra(true, 1, QStringLiteral("城市夜跑")));
    spinFor(300);
    EXPECT_EQ(m_newEditors.size(), 1u);
    m_page->takeRouteExtra(routeExtra(true, 2, QStringLiteral("城市夜跑")));
    EXPECT_TRUE(spinUntil([&] { return m_newEditors.size() == 2; }));
}

TEST_F(PlannedCreationPageTest, aRequestNotToOpenNeverOpensTheEditor)
{
    openPage(routeExtra(false, 1));
    m_page->takeRouteExtra(routeExtra(false, 2));
    spinFor(400);
    EXPECT_TRUE(m_newEditors.empty());
}

TEST_F(PlannedCreationPageTest, theRouterHandsANewExtraToTheShownPage)
{
    Router router({{QStringLiteral("/planned_creation"), QStringLiteral("planned_creation"), RoutePlacement::shell,
                    [this](const RouteExtra& extra) {
                        PlannedCreationPageDeps deps;
                        deps.expandRunnerPanel = [] {};
                        m_page = new PlannedCreationPage(extra.toMap(), deps, &m_window);
                        return m_page;
                    }}});
    router.go(QStringLiteral("/planned_creation"), routeExtra(true, 1));
    QWidget* first = router.currentPage();
    ASSERT_TRUE(spinUntil([&] { return m_newEditors.size() == 1; }, 8'000));
    router.go(QStringLiteral("/planned_creation"), routeExtra(true, 2));
    EXPECT_EQ(router.currentPage(), first);
    EXPECT_TRUE(spinUntil([&] { return m_newEditors.size() == 2; }));
}

TEST_F(PlannedCreationPageTest, anErrorShowsTheErrorViewUntilBack)
{
    openPage();
    m_store->add(planned_creation_event::RemoveTask {QStringLiteral("missing")});
    ASSERT_TRUE(spinUntil([&] { return m_page->showsErrorView(); }));
    EXPECT_TRUE(m_page->errorViewMessage().startsWith(QStringLiteral("删除任务失败: ")));
    m_page->pressErrorBack();
    EXPECT_TRUE(spinUntil([&] { return !m_page->showsErrorView() && m_page->calendarArea(); }));
}

TEST_F(PlannedCreationPageTest, submittingANewTaskSendsOneCreate)
{
    openPage();
    m_page->calendarArea()->openTaskEditor(QDateTime::currentDateTime());
    ASSERT_EQ(m_newEditors.size(), 1u);
    PlannedTask task;
    task.title = QStringLiteral("新任务");
    task.scheduledTime = QDateTime::currentDateTime().addSecs(600);
    m_newEditors[0].onCreate(task);
    ASSERT_TRUE(spinUntil([&] { return m_store->isSettled() && !m_store->state().tasks.empty(); }));
    EXPECT_EQ(requestsTo("/api/v1/ai/tasks/create"), 1);
    EXPECT_TRUE(spinUntil([&] { return !m_page->calendarArea()->tasksByDay().empty(); }));
}

TEST_F(PlannedCreationPageTest, editInTheLongPressSheetOpensTheTaskPanel)
{
    const QString id = QString::fromStdString(addTask("长按任务", QDateTime::currentDateTime().addSecs(3600)));
    openPage();
    ASSERT_TRUE(spinUntil([&] { return !m_store->state().tasks.empty(); }));
    m_page->calendarArea()->showTaskActions(storedTask(id));
    QWidget* edit = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        for (ModalPanel* panel : ModalPanel::openPanels())
            edit = edit ? edit : panel->findChild<QWidget*>(QStringLiteral("sheetEdit"));
        return edit && edit->isVisible();
    }));
    QTest::mouseClick(edit, Qt::LeftButton);
    EXPECT_TRUE(spinUntil([&] { return openContent<TaskPanel>() != nullptr; }));
    EXPECT_TRUE(m_editEditors.empty());
}

TEST_F(PlannedCreationPageTest, theRunnersTaskIsNotDeletedFromThePanelOrTheSheet)
{
    const QString running = QString::fromStdString(addTask("执行中", QDateTime::currentDateTime(), "inProgress"));
    const QString other = QString::fromStdString(addTask("另一个", QDateTime::currentDateTime().addSecs(60), "inProgress"));
    m_running = running;
    openPage();
    ASSERT_TRUE(spinUntil([&] { return m_store->state().tasks.size() == 2; }));

    TaskPanelInputs inputs;
    inputs.task = storedTask(running);
    inputs.onDelete = [this](const PlannedTask& t) { m_page->requestTaskRemoval(t); };
    inputs.mayDelete = [this](const PlannedTask& t) { return m_page->mayDeleteTask(t); };
    auto* panel = new TaskPanel(inputs);
    showTaskPanel(panel, m_page);
    panel->triggerAction(QStringLiteral("删除"));
    m_page->calendarArea()->confirmTaskDeletion(storedTask(running));
    m_page->requestTaskRemoval(storedTask(running));
    spinFor(200);
    EXPECT_FALSE(openContent<DangerConfirmPrompt>());
    int warnings = 0;
    for (const ShownToast& toast : shownToasts(&m_window))
        warnings += toast.kind == ToastKind::warning && toast.message == QStringLiteral("正在执行的任务不能删除");
    EXPECT_EQ(warnings, 3);
    EXPECT_EQ(requestsTo("/delete"), 0);

    m_page->calendarArea()->confirmTaskDeletion(storedTask(other));
    DangerConfirmPrompt* prompt = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (prompt = openContent<DangerConfirmPrompt>()) && prompt->isVisible(); }));
    QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
    EXPECT_TRUE(spinUntil([&] { return requestsTo("/api/v1/ai/tasks/" + other.toStdString() + "/delete") == 1; }));
    EXPECT_TRUE(spinUntil([&] { return m_store->state().tasks.size() == 1; }));
}

TEST_F(PlannedCreationPageTest, aCachedMonthShowsAtOnce)
{
    addTask("本月", QDateTime::currentDateTime().addSecs(120));
    openPage();
    ASSERT_TRUE(spinUntil([&] { return !m_page->calendarArea()->tasksByDay().empty(); }));
    PlannedCalendarArea* area = m_page->calendarArea();
    const QDate today = QDate::currentDate();
    area->changeFocusedMonth(QDate(today.year(), today.month(), 1).addMonths(1));
    ASSERT_TRUE(spinUntil([&] { return m_store->isSettled() && area->tasksByDay().empty(); }));
    area->goToToday();
    EXPECT_FALSE(area->tasksByDay().empty());
}

TEST_F(PlannedCreationPageTest, theGuideShowsOnceAndSkippingMarksItShown)
{
    setGuideShown(false);
    openPage();
    PlannedCreationGuide* guide = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (guide = openContent<PlannedCreationGuide>()) != nullptr; }));
    guide->goToPage(1);
    QTest::mouseClick(guide->findChild<QWidget*>(QStringLiteral("guideSkip")), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] {
        const auto value = ServiceRegistry::instance().get<KeyValueStorage>()->get(QStringLiteral("has_shown_planned_creation_tutorial"));
        return value.ok() && *value == QStringLiteral("true");
    }));
    delete m_page;
    m_page = nullptr;
    openPage();
    spinFor(300);
    EXPECT_FALSE(openContent<PlannedCreationGuide>());
}

} // namespace
} // namespace ltt::tasks::planned
