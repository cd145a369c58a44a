/*
 * Makes a new, parentless WebEngine controller from the given options on each call, so the caller
 * must delete it.
 */
#include "desktop/web_engine/web_engine_browser_engine.h"

#include "desktop/web_engine/web_engine_browser_controller.h"

namespace ltt::desktop {

EmbeddedBrowserController* WebEngineBrowserEngine::createController(const BrowserOptions& options)
{
    return new WebEngineBrowserController(options);
}

} // namespace ltt::desktop

#include "moc_web_engine_browser_engine.cpp"
