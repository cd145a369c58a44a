#include "desktop/embedded_browser_controller.h"

namespace ltt::desktop {

EmbeddedBrowserController::~EmbeddedBrowserController() = default;

void EmbeddedBrowserController::setLoadingState(BrowserLoadingState state)
{
    m_loadingState = state;
    Q_EMIT loadingStateChanged(state);
}

} // namespace ltt::desktop

#include "moc_embedded_browser_controller.cpp"
