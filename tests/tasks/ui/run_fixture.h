#pragma once

// A planned run on the local back end: the runner with a clock that moves only when told, the
// shared controller, and an input panel that submits the task's title as soon as the embedded
// page shows it, as the unattended panel does once it has chosen its virtual human.

#include "tasks/task_fixture.h"
#include "creation/instant/creation_stream.h"
#include "creation/instant/ui/instant_creation_page.h"
#include "desktop/browser_info.h"
#include "local-backend/creation_routes.h"
#include "support/scripted_browser.h"
#include "tasks/task_runner_controller.h"
#include "tasks/ui/running_task_view.h"
#include "workspace/user_database_registry.h"
#include "workspace/view_list_bloc.h"

#include <QTimer>

namespace ltt::tasks::test {

// The demo user's document databases, kept under `folder`.
inline std::shared_ptr<workspace::UserDatabaseRegistry> demoUserDatabases(const QString& folder)
{
    workspace::UserDatabaseOptions options;
    options.userUuid = [] { return std::optional<QString>(QStringLiteral("3f2b9c1e-7d4a-4e1b-9a55-0c6e2d8f1a07")); };
    options.supportDirectory = [folder] { return folder; };
    return std::make_shared<workspace::UserDatabaseRegistry>(std::move(options));
}

// The demo workspace's view list over `databases`.
inline std::shared_ptr<workspace::ViewListBloc> demoViewList(std::shared_ptr<workspace::UserDatabaseRegistry> databases)
{
    UserWorkspace workspace;
    workspace.id = QString::fromLatin1(backend::LocalBackend::kDemoWorkspaceId);
    return std::make_shared<workspace::ViewListBloc>(workspace, std::move(databases));
}

// The user makes an article of `title` in `views`, which selects it, as the list's 新建文章 does.
inline std::optional<workspace::ViewEntity> userMakesArticle(workspace::ViewListBloc& views, const QString& title)
{
    std::optional<workspace::ViewEntity> made;
    auto make = [&]() -> QCoro::Task<> {
        workspace::views_event::CreateView mine {QStringLiteral("article"), std::nullopt, title};
        auto creating = views.createViewAndWait(std::move(mine));
        made = co_await std::move(creating);
    };
    awaitDone(make());
    return made;
}

class RunViewsTest : public TaskTest {
protected:
    void SetUp() override
    {
        TaskTest::SetUp();
        m_service = std::make_shared<TaskRunnerService>(m_clock);
        ServiceRegistry::instance().registerSingleton<TaskRunnerService>(m_service);
        m_controller = sharedTaskRunnerController();
        // The detection page of the creation's side column is never opened here.
        desktop::setEmbeddedBrowserFactory([] { return desktop::BrowserControllerPtr(new ltt::test::ScriptedBrowser); });
        creation::setCreationPanelFactory([](const creation::CreationPanelArgs& args, QWidget* parent) {
            auto* panel = new QWidget(parent);
            if (args.isPlannedTask) {
                auto submit = args.submitCreation;
                const QString topic = args.initialTopic;
                QTimer::singleShot(0, panel, [submit, topic] { submit(topic, creation::CreationRequest {}); });
            }
            return panel;
        });
    }
    void TearDown() override
    {
        m_view.reset();
        creation::setCreationPanelFactory({});
        desktop::setEmbeddedBrowserFactory({});
        if (auto live = liveTaskRunnerController())
            live->destroyTaskRunnerController();
        m_controller.reset();
        ServiceRegistry::instance().reset();
        TaskTest::TearDown();
    }

    // Loads today's list and lets the timer start the first due task.
    void startDueTask()
    {
        awaitDone(m_service->refreshTaskList(true));
        m_clock->advance(0);
        ASSERT_TRUE(spinUntil([&] { return m_service->state().isRunning; }));
    }
    // The execution result of the task's last report.
    backend::Json lastResult() const
    {
        backend::Json result;
        for (const auto& request : m_backend.requests())
            if (request.method == "POST" && request.path.find("/update-status") != std::string::npos)
                result = request.json().value("executionResult", backend::Json());
        return result;
    }

    std::shared_ptr<FakeRunnerClock> m_clock = std::make_shared<FakeRunnerClock>(at(10));
    std::shared_ptr<TaskRunnerService> m_service;
    std::shared_ptr<TaskRunnerController> m_controller;
    std::unique_ptr<RunningTaskView> m_view;
};

} // namespace ltt::tasks::test
