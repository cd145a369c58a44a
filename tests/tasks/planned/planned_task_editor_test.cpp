// The planned-creation screens open the real task editor through the installed opener.

#include "tasks/planned/planned_creation_install.h"
#include "tasks/planned/task_editor_opener.h"

#include "creation/input/ui/image_generation_settings_dialog.h"
#include "kit/buttons.h"
#include "kit/modal_panel.h"
#include "support/backend_test.h"
#include "support/spin.h"
#include "tasks/editor/task_editor_dialog.h"
#include "tasks/editor/task_editor_sections.h"
#include "tasks/planned_creation_bloc.h"
#include "kit/toasts.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace ltt::tasks::planned {
namespace {

using ltt::test::spinUntil;

// Runs the editor against the test backend with a signed-in demo user and a real window. The
// opener is global state, so it is installed before each test and cleared afterwards.
class PlannedTaskEditorTest : public ltt::test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        signInDemoUser();
        m_window.resize(1200, 1000);
        m_window.show();
        installPlannedCreationPage();
    }
    void TearDown() override
    {
        // Panels are closed while the backend and session from the base class still exist; the
        // base teardown therefore comes last.
        for (ModalPanel* panel : ModalPanel::openPanels())
            panel->close();
        setTaskEditorOpener({});
        BackendTest::TearDown();
    }

    // Waits until some open panel holds a task editor that has finished loading. Returns null on a
    // timeout, even when an editor was found but is still loading, so callers must check the
    // result before using it.
    TaskEditorDialog* openedDialog()
    {
        TaskEditorDialog* dialog = nullptr;
        const bool opened = spinUntil([&] {
            for (ModalPanel* panel : ModalPanel::openPanels()) {
                if (auto* shown = qobject_cast<TaskEditorDialog*>(panel->content()))
                    dialog = shown;
            }
            return dialog && !dialog->isLoadingShown();
        });
        return opened ? dialog : nullptr;
    }

    QWidget m_window;
};

TEST_F(PlannedTaskEditorTest, aNewTaskForADayIsEditedInTheEditorAndHandedBackAsATask)
{
    platforms::PlatformEntity account;
    account.id = QStringLiteral("acc-1");
    account.platform = QStringLiteral("toutiao");
    account.platformUsername = QStringLiteral("头条号");
    auto writer = std::make_shared<virtual_humans::VirtualHuman>();
    writer->id = QStringLiteral("vh-1");
    writer->name = QStringLiteral("林晓");
    // Counted from the current date, so the day lies in the future whenever the test runs.
    const QDate day = QDate::currentDate().addDays(2);
    std::vector<PlannedTask> created;
    // The callback stands in for the store: it records the task and reports success, which is what
    // lets the editor close at the end. It holds a reference to the list, so the list has to
    // outlive the editor's call.
    openNewTaskEditor(&m_window, NewTaskEditorRequest {QDateTime(day, QTime(0, 0)), QStringLiteral("周末"), {account}, {writer},
                                                       [&created](PlannedTask task) -> QCoro::Task<Status> {
                                                           created.push_back(task);
                                                           co_return okStatus();
                                                       }});

    TaskEditorDialog* dialog = openedDialog();
    ASSERT_NE(dialog, nullptr);
    // A task that has not been stored yet offers nothing to delete.
    EXPECT_EQ(dialog->header()->deleteButton(), nullptr);
    EXPECT_EQ(dialog->sections()->titleField()->text(), QStringLiteral("周末"));
    // Real key events go after the prefilled title, so the result must be both parts joined, not a
    // replacement.
    QTest::keyClicks(dialog->sections()->titleField(), " hike");
    ASSERT_TRUE(dialog->footer()->submitButton()->isEnabled());
    QTest::mouseClick(dialog->footer()->submitButton(), Qt::LeftButton);

    ASSERT_TRUE(spinUntil([&] { return !created.empty(); }));
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created.front().title, QStringLiteral("周末 hike"));
    // The request carried midnight as its time. The check covers just the day, converted to local
    // time, because a UTC date could be a day off.
    EXPECT_EQ(created.front().scheduledTime.toLocalTime().date(), day);
    // The test never picks a persona; the single one offered has to be preselected.
    EXPECT_EQ(created.front().virtualHumanId, QStringLiteral("vh-1"));
    EXPECT_TRUE(spinUntil([&] { return ModalPanel::openPanels().empty(); }));
}

// The editor used to be told "done" before the store had tried, so it was closed when the
// refusal arrived and everything typed was lost.
TEST_F(PlannedTaskEditorTest, theEditorClosesOnlyOnceTheStoreTookTheTaskAndKeepsTheTypedTaskOnARefusal)
{
    struct Row {
        const char* name;
        bool existing;
        const char* path;
    };
    const Row rows[] = {{"a new task", false, "/api/v1/ai/tasks/create"}, {"a stored task", true, "/api/v1/ai/tasks/task-9/update"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row has its own store. The two request lambdas refer to it, so it must stay alive
        // until the editor has finished with them.
        PlannedCreationBloc store;
        const TaskRequest create = [&store](PlannedTask task) { return store.request(planned_creation_event::CreateTask {std::move(task)}); };
        const TaskRequest change = [&store](PlannedTask task) { return store.request(planned_creation_event::UpdateTask {std::move(task)}); };
        // The first answer is a refusal. The two rows use different paths, so the request counts
        // below start from zero in both.
        m_backend.route("POST", row.path, [](const backend::Call&) { return backend::Reply::fail(1, "标题重复"); });
        // A task needs a persona to be stored at all: the stored one carries its id, the new one is offered one.
        if (row.existing) {
            PlannedTask task;
            task.id = QStringLiteral("task-9");
            task.title = QStringLiteral("旧标题");
            task.virtualHumanId = QStringLiteral("vh-1");
            task.scheduledTime = QDateTime::currentDateTime().addDays(1);
            openExistingTaskEditor(&m_window, ExistingTaskEditorRequest {task, {}, {}, change, {}});
        } else {
            auto writer = std::make_shared<virtual_humans::VirtualHuman>();
            writer->id = QStringLiteral("vh-1");
            writer->name = QStringLiteral("林晓");
            openNewTaskEditor(&m_window, NewTaskEditorRequest {QDateTime(QDate::currentDate().addDays(1), QTime(0, 0)), std::nullopt, {},
                                                               {writer}, create});
        }
        TaskEditorDialog* dialog = openedDialog();
        ASSERT_NE(dialog, nullptr);
        // The pointer turns null if the dialog is destroyed, so a wrongly closed editor can be
        // detected without touching freed memory.
        QPointer<TaskEditorDialog> shown(dialog);
        // In Qt, setText replaces the old title without emitting textEdited; the typed keys after
        // it do emit that signal, as a user's input would.
        dialog->sections()->titleField()->setText(QStringLiteral("新的标题"));
        QTest::keyClicks(dialog->sections()->titleField(), " A");
        ASSERT_TRUE(dialog->footer()->submitButton()->isEnabled());
        QTest::mouseClick(dialog->footer()->submitButton(), Qt::LeftButton);
        // Three things must hold before judging: the store is idle, one request arrived, and the
        // editor has stopped saving. A vanished editor also ends the wait, so the assertion below
        // reports it instead of a timeout.
        ASSERT_TRUE(spinUntil([&] {
            return store.isSettled() && m_backend.requests(row.path).size() == 1 && (!shown || !shown->model()->state().isSaving);
        }));
        ASSERT_TRUE(shown) << "a refused task closed its editor";
        EXPECT_FALSE(ModalPanel::openPanels().empty());
        EXPECT_EQ(dialog->sections()->titleField()->text(), QStringLiteral("新的标题 A"));
        // The backend's own wording has to reach the user in an error toast, not just a general
        // failure message.
        EXPECT_TRUE(spinUntil([&] {
            for (const ShownToast& toast : shownToasts(&m_window))
                if (toast.kind == ToastKind::error && toast.message.contains(QStringLiteral("标题重复")))
                    return true;
            return false;
        }));

        // From here the same path accepts the task and echoes it with an id and a status, as a
        // stored task would come back.
        m_backend.route("POST", row.path, [](const backend::Call& call) {
            backend::Json task = call.body;
            task["id"] = "task-9";
            task["status"] = "scheduled";
            return backend::Reply::ok(task);
        });
        // Submitting again with no further typing shows that the refusal left the editor usable.
        // The second request must carry the same title, and this time the panel closes. A leftover
        // editor would also be picked up by openedDialog() in the next row.
        QTest::mouseClick(dialog->footer()->submitButton(), Qt::LeftButton);
        EXPECT_TRUE(spinUntil([&] { return ModalPanel::openPanels().empty(); }));
        ASSERT_EQ(m_backend.requests(row.path).size(), 2u);
        EXPECT_EQ(m_backend.requests(row.path).back().json()["title"], "新的标题 A");
        store.close();
    }
}

} // namespace
} // namespace ltt::tasks::planned
