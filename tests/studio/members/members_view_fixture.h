/*
 * Gives the member view tests a common stage: a signed-in demo user on the local back end, a
 * loaded studio and a visible window. SetUp builds these in that order and TearDown takes them
 * down so that widgets go before the page holder they refer to. The helpers bridge asynchronous
 * code and straight-line tests: finish spins the event loop until a coroutine ends, and the
 * lookups read open dialogs and toasts from the live window.
 */
#pragma once

// The local back end with the demo user signed in, a page holder on it and a window to show
// the member screens in.

#include "studio/studios/ai_studio_cubit.h"
#include "support/backend_test.h"
#include "local-backend/studio_routes.h"

#include "kit/modal_panel.h"
#include "kit/overlay.h"
#include "kit/toasts.h"

#include <QTest>
#include <QWidget>

#include <memory>

namespace ltt::studio::test {

// Both arguments are taken by value so that they live in the coroutine's frame and outlast the
// caller.
inline QCoro::Task<> markMemberTaskDone(QCoro::Task<> task, std::shared_ptr<bool> done)
{
    co_await std::move(task);
    *done = true;
}

inline void finish(QCoro::Task<> task)
{
    // The flag is shared because a task that overruns the wait may still set it after this
    // function has returned.
    auto done = std::make_shared<bool>(false);
    (void)markMemberTaskDone(std::move(task), done);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return *done; }));
}

class MembersViewTest : public ltt::test::BackendTest {
protected:
    static constexpr const char* kStudioId = backend::StudioRoutes::kDemoStudioId;

    void SetUp() override
    {
        BackendTest::SetUp();
        signInDemoUser();
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 820);
        m_window->show();
        Overlay::setDefaultWindow(m_window.get());
        m_page = std::make_unique<AIStudioCubit>(std::make_shared<StudioApiServiceImpl>(),
                                                 std::make_shared<VirtualHumanApiService>());
        finish(m_page->detailCubit().loadStudio(QString::fromLatin1(kStudioId)));
        // finish proves just that the load ended, not that it succeeded. studio() dereferences
        // this value, so it has to be there.
        ASSERT_TRUE(m_page->detailCubit().state().studio);
    }
    void TearDown() override
    {
        // Dialogs go first, while window and holder still exist. The window follows the holder's
        // close but precedes its destruction, because its widgets were given references to the
        // holder.
        for (ModalPanel* panel : ModalPanel::openPanels())
            panel->close();
        m_page->close();
        m_window.reset();
        m_page.reset();
        BackendTest::TearDown();
    }

    // Refers into the holder's current state, so copy it where it must survive a state change.
    const Studio& studio() const { return *m_page->detailCubit().state().studio; }
    VirtualMemberCubit& members() const { return m_page->memberCubit(); }
    std::string membersPath() const
    {
        return std::string(StudioApiServiceImpl::kStudiosPath) + "/" + kStudioId + "/members";
    }
    // The content of the topmost open modal panel, as `T`.
    template <typename T>
    T* openDialog() const
    {
        const auto panels = ModalPanel::openPanels();
        // Walks from the end, where the topmost panel is. A closed panel may still be listed, so
        // it is passed over, and a test waiting for nullptr sees the dialog as gone once it is
        // closed.
        for (auto it = panels.rbegin(); it != panels.rend(); ++it)
            if (auto* shown = qobject_cast<T*>((*it)->content()); shown && !(*it)->isClosed())
                return shown;
        return nullptr;
    }
    QStringList toastTexts() const
    {
        QStringList out;
        for (const ShownToast& t : shownToasts(m_window.get()))
            out << t.message;
        return out;
    }
    static void click(QWidget* widget)
    {
        // A missing widget fails the test here instead of being dereferenced below.
        ASSERT_TRUE(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<AIStudioCubit> m_page;
};

} // namespace ltt::studio::test
