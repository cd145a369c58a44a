#include "app/fetch_browser_info_task.h"

#include "app/main_window_task.h"
#include "core/logging.h"
#include "desktop/browser_fingerprint.h"
#include "desktop/browser_info.h"

#include <chrono>

namespace ltt {

namespace {

// A window that is never painted (shown on no screen) holds the fingerprint back no longer.
constexpr std::chrono::seconds kFirstPaintLimit {5};

} // namespace

QCoro::Task<void> FetchBrowserInfoTask::run(StartupContext& context)
{
    // Loading the engine and starting its first page hold the UI thread for a few hundred
    // milliseconds: the window is on the screen first.
    co_await firstPaintOf(context.window, kFirstPaintLimit);
    desktop::BrowserControllerPtr browser = co_await desktop::createInitializedWebview();
    const Json info = co_await desktop::fetchNavigatorInfo(*browser);
    // Disposed whatever the answer: a hidden page keeps a render process alive.
    co_await browser->dispose();
    desktop::setBrowserFingerprint(info);
    logDebug(QStringLiteral("【浏览器信息】：") + jsonText(info));
}

} // namespace ltt
