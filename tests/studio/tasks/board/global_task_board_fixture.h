#pragma once

// The global task board over the local back end: the demo user signed in, its eight seeded tasks
// (ids 1 to 8, one per status in the order of the statuses), the page's studio holder, and the
// board in a window of its own whose toasts and questions the tests read.

#include "studio/tasks/board/global_task_manager.h"

#include "kit/buttons.h"
#include "kit/modal_panel.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "local-backend/global_task_routes.h"
#include "studio/studios/ai_studio_cubit.h"
#include "studio/tasks/board/task_confirm_dialogs.h"
#include "studio/tasks/global_task_api_service.h"
#include "studio/tasks/global_task_selection.h"
#include "support/backend_test.h"

#include <QUrlQuery>
#include <QVBoxLayout>

#include <memory>

namespace ltt::studio::tasks::test {

class GlobalTaskBoardTest : public ltt::test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        signInDemoUser();
        ThemeController::instance().setBrightness(Brightness::light, false);
        GlobalTaskSelectionState::clear();
        m_studios = std::make_unique<AIStudioCubit>(std::make_shared<StudioApiServiceImpl>(),
                                                    std::make_shared<VirtualHumanApiService>());
        m_window = std::make_unique<QWidget>();
        m_window->resize(1440, 900);
        new QVBoxLayout(m_window.get());
        m_window->layout()->setContentsMargins(0, 0, 0, 0);
        m_window->show();
    }
    void TearDown() override
    {
        for (ModalPanel* panel : ModalPanel::openPanels())
            panel->close();
        close();
        m_window.reset();
        m_studios->close();
        GlobalTaskSelectionState::clear();
        ThemeController::instance().setBrightness(Brightness::light, false);
        BackendTest::TearDown();
    }

    // Opens the board and waits for its first list (`tasks` entries) and the sidebar's studios.
    GlobalTaskManager* open(QuickCreateTaskData quick = {}, std::size_t tasks = 8)
    {
        close();
        m_board = new GlobalTaskManager(*m_studios, quick, [this] { ++m_dismissed; }, m_window.get());
        m_window->layout()->addWidget(m_board);
        m_board->show();
        EXPECT_TRUE(ltt::test::spinUntil([&] {
            return m_board->tasks().size() == tasks && !m_board->cubit().state().isLoading
                   && (quick.showDialog || (m_board->sidebar() && !m_board->sidebar()->isLoadingStudios()));
        })) << m_board->tasks().size();
        return m_board;
    }
    void close()
    {
        delete m_board;
        m_board = nullptr;
    }

    std::vector<backend::RecordedRequest> listRequests() const
    {
        std::vector<backend::RecordedRequest> out;
        for (const auto& r : m_backend.requests(GlobalTaskApiService::kBasePath)) {
            if (r.method == "GET")
                out.push_back(r);
        }
        return out;
    }
    static QUrlQuery queryOf(const backend::RecordedRequest& r)
    {
        return QUrlQuery(QString::fromStdString(r.query));
    }
    // A list load the test starts now; answers how many list requests had reached the back end
    // before it, once it has ended. Requests leave in the order they were made.
    std::size_t listRequestsBeforeMarker()
    {
        QCoro::Task<> marker = m_board->cubit().loadTasks(true);
        // The loading flag goes off only when the latest load, the marker, has been answered.
        const bool done = ltt::test::spinUntil([&] { return !m_board->cubit().state().isLoading; });
        EXPECT_TRUE(done);
        return listRequests().size() - 1;
    }
    // The requests of every method below the task path, but the list's.
    std::vector<backend::RecordedRequest> changeRequests() const
    {
        std::vector<backend::RecordedRequest> out;
        for (const auto& r : m_backend.requests()) {
            if (r.path.rfind(GlobalTaskApiService::kBasePath, 0) == 0 && r.method != "GET")
                out.push_back(r);
        }
        return out;
    }

    QStringList toasts() const
    {
        QStringList texts;
        for (const ShownToast& toast : shownToasts(m_window.get()))
            texts << toast.message;
        return texts;
    }
    bool toastStartingWith(const QString& prefix) const
    {
        for (const QString& t : toasts()) {
            if (t.startsWith(prefix))
                return true;
        }
        return false;
    }

    TaskConfirmDialog* openDialog() const
    {
        TaskConfirmDialog* dialog = nullptr;
        ltt::test::spinUntil([&] {
            for (ModalPanel* panel : ModalPanel::openPanels()) {
                if (auto* d = qobject_cast<TaskConfirmDialog*>(panel->content()); d && !panel->isClosed())
                    dialog = d;
            }
            return dialog != nullptr;
        });
        return dialog;
    }
    static bool noDialogOpen()
    {
        for (ModalPanel* panel : ModalPanel::openPanels()) {
            if (!panel->isClosed())
                return false;
        }
        return true;
    }

    std::unique_ptr<AIStudioCubit> m_studios;
    std::unique_ptr<QWidget> m_window;
    GlobalTaskManager* m_board = nullptr;
    int m_dismissed = 0;
};

} // namespace ltt::studio::tasks::test
