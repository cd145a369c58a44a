/*
 * Gives the generation view tests a dialog whose outside inputs are all in the test's hands.
 * handOptions joins the sender, a catalogue loader and a clock factory into the dialog's options,
 * and open passes them on and waits until the catalogue has loaded. What the dialog reports back
 * lands in generated and finishedCalls, while clock points at the clock the dialog last asked for.
 * SetUp has to run first, because the dialog opens over the window made there.
 */
#pragma once

// The local back end with the demo user signed in, the page holder on it, a window, and a
// generation dialog opened over it with a hand clock, a held answer and a catalogue of three
// entries (two of them web search).

#include "../studio_generation_fixture.h"

#include "kit/modal_panel.h"
#include "kit/overlay.h"
#include "kit/toasts.h"
#include "studio/studios/ai_studio_cubit.h"
#include "studio/studios/ui/generation/auto_generate_studio_dialog.h"
#include "studio/studios/ui/generation/studio_generation_form_view.h"
#include "support/backend_test.h"
#include "support/spin.h"

#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTest>

#include <memory>

namespace ltt::studio::test {

inline SystemCapability catalogueEntry(const QString& id, const QString& name, SystemCapabilityType type)
{
    SystemCapability capability;
    capability.id = id;
    capability.name = id;
    capability.displayName = name;
    capability.type = type;
    return capability;
}

// Awaits nothing before it returns, so the load needs no request to the back end. It is the loader
// handOptions uses unless a test passes another.
inline QCoro::Task<Result<std::vector<SystemCapability>>> threeCapabilities()
{
    co_return std::vector<SystemCapability> {
        catalogueEntry(QStringLiteral("1"), QStringLiteral("联网搜索"), SystemCapabilityType::webSearch),
        catalogueEntry(QStringLiteral("2"), QStringLiteral("网页抓取"), SystemCapabilityType::webCrawl),
        catalogueEntry(QStringLiteral("3"), QStringLiteral("深度搜索"), SystemCapabilityType::webSearch),
    };
}

// Goes to handOptions in place of threeCapabilities. The load ends with an error in its Result,
// not with an exception.
inline QCoro::Task<Result<std::vector<SystemCapability>>> failingCatalogue()
{
    co_return ApiError(ErrorCode::Internal, QStringLiteral("获取内置系统能力失败: Exception: 服务不可用"));
}

// Kind and text must match on the same toast, and the text must be equal in full, not just
// contained.
inline bool hasToast(ToastKind kind, const QString& message)
{
    for (const ShownToast& toast : shownToasts())
        if (toast.kind == kind && toast.message == message)
            return true;
    return false;
}

class GenerationViewTest : public ltt::test::BackendTest {
protected:
    // The back end and the signed-in user come first, since the page and the dialogs work as that
    // user. The window is shown because press refuses a widget that is not visible.
    void SetUp() override
    {
        BackendTest::SetUp();
        signInDemoUser();
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 900);
        m_window->show();
        Overlay::setDefaultWindow(m_window.get());
        m_page = std::make_unique<AIStudioCubit>(std::make_shared<StudioApiServiceImpl>(),
                                                 std::make_shared<VirtualHumanApiService>());
        sender.held = std::make_shared<HeldAnswer>(generatedResponse());
    }
    void TearDown() override
    {
        // Panels are closed and the event loop is run while the window and the page still exist,
        // so late work from a closing dialog finds both. The window is then destroyed before the
        // page, and the back end goes last.
        for (ModalPanel* panel : ModalPanel::openPanels())
            panel->close();
        ltt::test::spinFor(50);
        m_page->close();
        m_window.reset();
        m_page.reset();
        BackendTest::TearDown();
    }

    // The options of a dialog on the hand clock and the held answer.
    AutoGenerateStudioDialogOptions handOptions(SystemCapabilityLoader load = threeCapabilities)
    {
        AutoGenerateStudioDialogOptions options;
        options.send = sender.send();
        options.loadCapabilities = std::move(load);
        // Each call makes a new clock for the caller and notes its address, so clock follows the
        // latest one. The fixture does not delete it, and the pointer is good only as long as the
        // clock's holder keeps it.
        options.clock = [this] { return clock = new HandGenerationClock; };
        return options;
    }

    AutoGenerateStudioDialog* open(AutoGenerateStudioDialogOptions options)
    {
        AutoGenerateStudioDialog* dialog = openAutoGenerateStudioDialog(
            m_window.get(), [this](const Studio& studio) { generated.push_back(studio.id); }, [this] { ++finishedCalls; },
            std::move(options));
        // The ASSERT macros return without a value, which a function returning a pointer cannot
        // do, so they sit in a lambda. A failure ends just the lambda: the test is marked failed,
        // but open still returns the dialog, which may be null.
        [&] {
            ASSERT_TRUE(dialog);
            ASSERT_TRUE(ltt::test::spinUntil([&] { return !dialog->capabilitiesLoading(); }));
        }();
        return dialog;
    }

    // Looks through the open panels by the type of their content and gives the first match, or
    // null when no generation dialog is open.
    static AutoGenerateStudioDialog* openDialog()
    {
        for (ModalPanel* panel : ModalPanel::openPanels())
            if (auto* dialog = qobject_cast<AutoGenerateStudioDialog*>(panel->content()))
                return dialog;
        return nullptr;
    }

    // Clicks land where the window shows the widget, so a widget inside a scrolling pane is
    // scrolled into view first.
    static void press(QWidget* widget)
    {
        // A failed check returns from press alone, so the calling test goes on without the click
        // having happened.
        ASSERT_TRUE(widget);
        ASSERT_TRUE(widget->isVisible());
        // Climbs through all the ancestors and not just the nearest, so a widget inside nested
        // scrolling panes is brought into view in each. The click then goes to the middle: a 100
        // by 40 widget is hit at (50, 20).
        for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(up))
                area->ensureWidgetVisible(widget, 0, 0);
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, widget->height() / 2));
    }

    // Replaces the whole text, after giving the editor focus as a typing user would.
    static void describe(AutoGenerateStudioDialog* dialog, const QString& text)
    {
        dialog->formView()->descriptionEdit()->setFocus();
        dialog->formView()->descriptionEdit()->setPlainText(text);
    }

    HeldSender sender;
    // Null until the dialog's options have had their clock factory called, so a test may tick it
    // only after that.
    HandGenerationClock* clock = nullptr;
    std::vector<QString> generated;
    int finishedCalls = 0;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<AIStudioCubit> m_page;
};

} // namespace ltt::studio::test
