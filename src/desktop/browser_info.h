#pragma once

#include "desktop/browser_engine.h"
#include "desktop/embedded_browser_controller.h"

#include <functional>
#include <memory>

namespace ltt::desktop {

// Controllers are QObjects that a page's own signal may be delivering to: delete them later.
struct DeleteLater {
    void operator()(EmbeddedBrowserController* controller) const;
};
using BrowserControllerPtr = std::unique_ptr<EmbeddedBrowserController, DeleteLater>;

// Creates a hidden embedded browser, initialises it, sets its background to white and its pop-up
// policy to 1 (deny), and answers it ready for scripts. Throws AppException when no browser can be
// made. The caller disposes it.
[[nodiscard]] QCoro::Task<BrowserControllerPtr> createInitializedWebview();

// What createInitializedWebview makes before initialising; tests put a scripted fake here.
using BrowserControllerFactory = std::function<BrowserControllerPtr()>;
void setEmbeddedBrowserFactory(BrowserControllerFactory factory);
// A controller from the factory when one is set, else from the engine plug-in (loading it on the
// first call); null when the plug-in cannot be loaded.
BrowserControllerPtr makeEmbeddedBrowser(const BrowserOptions& options = {});

// A user agent without "Safari/" gets " Safari/" and its AppleWebKit version appended, or
// "605.1.15" when it names none: some creator sites reject agents without a Safari token.
QString normalizeUserAgent(const QString& userAgent);

// The page's navigator data {"userAgent", "platform", "language", "appVersion", "vendor"}, the
// user agent normalised; keys the page does not report are left out.
[[nodiscard]] QCoro::Task<Json> fetchNavigatorInfo(EmbeddedBrowserController& controller);

} // namespace ltt::desktop
