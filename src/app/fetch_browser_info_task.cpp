#include "app/fetch_browser_info_task.h"

#include "core/logging.h"
#include "desktop/browser_fingerprint.h"
#include "desktop/browser_info.h"

namespace ltt {

QCoro::Task<void> FetchBrowserInfoTask::run(StartupContext&)
{
    desktop::BrowserControllerPtr browser = co_await desktop::createInitializedWebview();
    const Json info = co_await desktop::fetchNavigatorInfo(*browser);
    // Disposed whatever the answer: a hidden page keeps a render process alive.
    co_await browser->dispose();
    desktop::setBrowserFingerprint(info);
    logDebug(QStringLiteral("【浏览器信息】：") + jsonText(info));
}

} // namespace ltt
