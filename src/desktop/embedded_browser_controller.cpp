#include "desktop/embedded_browser_controller.h"

namespace ltt::desktop {

// Out of line, with the meta-object below, so that the class's vtable, type information and
// signals are compiled into this module: the engine plug-in takes them from the program that
// loads it.
EmbeddedBrowserController::~EmbeddedBrowserController() = default;

void EmbeddedBrowserController::setLoadingState(BrowserLoadingState state)
{
    m_loadingState = state;
    Q_EMIT loadingStateChanged(state);
}

} // namespace ltt::desktop

#include "moc_embedded_browser_controller.cpp"
