// The page's detection browser when the page goes while the browser is still starting.

#include "core/app_config.h"
#include "creation/instant/ui/ai_detection_view.h"
#include "support/scripted_browser.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <coroutine>
#include <memory>

namespace ltt::creation {
namespace {

// Holds an awaiting coroutine until the test opens it, and resumes it right there: a late start
// then lands before anything queued, the controller's deferred deletion included.
struct Gate {
    // Empty unless a coroutine is parked here. There is room for one handle, so a second waiter
    // would overwrite the first.
    std::coroutine_handle<> waiting;
    void open()
    {
        // The handle is taken out before it is resumed, so a second open() finds nothing and
        // cannot resume the same coroutine twice.
        if (std::coroutine_handle<> handle = std::exchange(waiting, {}))
            handle.resume();
    }
};

// Copied by the awaiting task as it likes: it points at the gate.
struct GateWait {
    Gate* gate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) { gate->waiting = handle; }
    void await_resume() const noexcept {}
};

class SlowStartingBrowser : public ltt::test::ScriptedBrowser {
public:
    explicit SlowStartingBrowser(std::shared_ptr<Gate> gate) : m_gate(std::move(gate)) {}
    QCoro::Task<void> initialize() override
    {
        // A local copy lives in the coroutine's frame and keeps the gate alive across the
        // suspension, whatever becomes of the browser's own member meanwhile.
        const std::shared_ptr<Gate> gate = m_gate;
        operations << QStringLiteral("initialize");
        GateWait wait {gate.get()};
        co_await wait;
    }

private:
    std::shared_ptr<Gate> m_gate;
};

TEST(DetectionWebView, aHolderThatGoesWhileTheBrowserStartsLoadsNothingAndRebuildsNothing)
{
    AppConfig::instance().loadText(QStringLiteral("DETECTION_PAGE_URL=http://127.0.0.1:9/local/detection"));
    auto gate = std::make_shared<Gate>();
    QPointer<SlowStartingBrowser> made;
    desktop::setEmbeddedBrowserFactory([&] {
        auto* browser = new SlowStartingBrowser(gate);
        made = browser;
        return desktop::BrowserControllerPtr(browser);
    });
    auto* web = new DetectionWebView;
    bool rebuilt = false;
    QCoro::Task<> preparing = web->prepare([&] { rebuilt = true; });
    // A task of prepare() runs at once up to its first real suspension, so the browser is already
    // made and parked at the gate, with no event loop turned.
    ASSERT_TRUE(made);
    ASSERT_TRUE(gate->waiting);
    delete web;
    ASSERT_TRUE(made) << "the browser goes on a later turn";
    gate->open();
    EXPECT_TRUE(preparing.isReady());
    EXPECT_FALSE(rebuilt);
    // The next test shows what a full start records: initialize, popups, load. Here the list must
    // stop after the first. If the browser were already gone, the empty list would fail the
    // comparison instead of a null pointer being read.
    EXPECT_EQ(made ? made->operations : QStringList(), QStringList {QStringLiteral("initialize")});
    desktop::setEmbeddedBrowserFactory({});
    // Deferred deletions wait for an event loop, and none runs in this test, so they are delivered
    // by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(DetectionWebView, thePageOpensNoWindowOfItsOwn)
{
    AppConfig::instance().loadText(QStringLiteral("DETECTION_PAGE_URL=http://127.0.0.1:9/local/detection"));
    QPointer<ltt::test::ScriptedBrowser> made;
    desktop::setEmbeddedBrowserFactory([&] {
        auto* browser = new ltt::test::ScriptedBrowser;
        made = browser;
        return desktop::BrowserControllerPtr(browser);
    });
    DetectionWebView web;
    bool rebuilt = false;
    QCoro::Task<> preparing = web.prepare([&] { rebuilt = true; });
    ASSERT_TRUE(preparing.isReady());
    EXPECT_TRUE(rebuilt);
    ASSERT_TRUE(made);
    // The order counts: windows are denied before the address is loaded, so the page has no moment
    // in which it could open one.
    const QStringList expected {QStringLiteral("initialize"), QStringLiteral("popups %1").arg(int(desktop::PopupWindowPolicy::deny)),
                                QStringLiteral("load http://127.0.0.1:9/local/detection")};
    EXPECT_EQ(made->operations, expected);
    desktop::setEmbeddedBrowserFactory({});
}

} // namespace
} // namespace ltt::creation
