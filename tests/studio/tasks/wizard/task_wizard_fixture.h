/*
 * Gives each wizard test a signed-in session on the local back end, a shown window and a studio
 * page holder, then drives the wizard with mouse and key events. A test calls open() first, since
 * the field, header and step helpers read the view it stores. Results are read from the recorded
 * create requests, the back end's request log or the window's toasts. Teardown removes the view
 * before the page holder it points to.
 */
#pragma once

// The local back end with the demo user signed in, the studio page holder on it and a window in
// which a test opens the task creation wizard.

#include "local-backend/studio_routes.h"
#include "support/backend_test.h"
#include "support/spin.h"

#include "kit/overlay.h"
#include "kit/toasts.h"
#include "studio/studios/ai_studio_cubit.h"
#include "studio/tasks/wizard/task_creation_view.h"
#include "studio/tasks/wizard/task_wizard_parts.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace ltt::studio::test {

// The flag is shared, so a task that ends after finish() has given up still writes to live memory.
inline QCoro::Task<> markWizardTaskDone(QCoro::Task<> task, std::shared_ptr<bool> done)
{
    co_await std::move(task);
    *done = true;
}

class TaskWizardTest : public ltt::test::BackendTest {
protected:
    static constexpr const char* kStudiosPath = StudioApiServiceImpl::kStudiosPath;

    void SetUp() override
    {
        BackendTest::SetUp();
        signInDemoUser();
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 820);
        // The layout installs itself on the window, which then owns it.
        new QVBoxLayout(m_window.get());
        m_window->layout()->setContentsMargins(0, 0, 0, 0);
        m_window->show();
        Overlay::setDefaultWindow(m_window.get());
        m_page = std::make_unique<AIStudioCubit>(std::make_shared<StudioApiServiceImpl>(),
                                                 std::make_shared<VirtualHumanApiService>());
    }
    void TearDown() override
    {
        // The view holds a raw pointer to the page, so it goes first; deleting null is fine when a
        // test never opened one.
        delete m_view;
        m_page->close();
        m_window.reset();
        m_page.reset();
        BackendTest::TearDown();
    }

    TaskCreationView* open(TaskCreationInputs in = {})
    {
        // A test that passes its own onCreate leaves m_requests empty.
        if (!in.onCreate)
            in.onCreate = [this](CreateGlobalTaskRequest request) -> QCoro::Task<> {
                m_requests.push_back(std::move(request));
                co_return;
            };
        in.studioCubit = m_page.get();
        m_view = new TaskCreationView(std::move(in));
        m_window->layout()->addWidget(m_view);
        m_view->show();
        return m_view;
    }
    void finish(QCoro::Task<> task)
    {
        auto done = std::make_shared<bool>(false);
        (void)markWizardTaskDone(std::move(task), done);
        // A timeout here returns from this helper only, and the test body goes on.
        ASSERT_TRUE(ltt::test::spinUntil([&] { return *done; }));
    }

    QLineEdit* title() const { return m_view->infoStep()->titleEdit(); }
    QPlainTextEdit* description() const { return m_view->infoStep()->descriptionEdit(); }
    CreationHeader* header() const { return m_view->header(); }
    void click(QWidget* w) const { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    // Selects all of the field's text and deletes it, as one change.
    static void eraseAll(QWidget* field)
    {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
    }
    // Types `text` key by key, as an input method hands over Chinese characters.
    static void type(QWidget* field, const QString& text)
    {
        field->setFocus();
        // Sends one event per UTF-16 unit, so the four characters of "周报汇总" arrive as four
        // separate changes.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    void typeValidTexts()
    {
        type(title(), QStringLiteral("周报汇总"));
        type(description(), QStringLiteral("整理本周的数据并写成一份报告"));
    }
    // Presses "下一步" and waits until step 1 has settled.
    void goToStudioStep()
    {
        click(header()->nextButton());
        // The step number alone is not enough: the page may still be moving when it changes.
        ASSERT_TRUE(ltt::test::spinUntil([&] { return m_view->state().currentStep == 1 && !m_view->isPageMoving(); }));
    }
    std::size_t studioListRequests() const
    {
        std::size_t n = 0;
        // Adds 1 for a GET and 0 otherwise, so GET, POST, GET on this path counts 2.
        for (const auto& r : m_backend.requests(kStudiosPath))
            n += r.method == "GET";
        return n;
    }
    QStringList toastTexts() const
    {
        QStringList out;
        for (const ShownToast& t : shownToasts(m_window.get()))
            out << t.message;
        return out;
    }

    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<AIStudioCubit> m_page;
    // Owned by the window once open() has added it to the layout.
    TaskCreationView* m_view = nullptr;
    std::vector<CreateGlobalTaskRequest> m_requests;
};

} // namespace ltt::studio::test
