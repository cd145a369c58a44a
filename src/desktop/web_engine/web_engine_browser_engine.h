#pragma once

#include "desktop/browser_engine.h"

#include <QObject>

namespace ltt::desktop {

// The plug-in's root object: makes the Qt WebEngine controllers.
class WebEngineBrowserEngine : public QObject, public BrowserEngine {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LTT_BROWSER_ENGINE_IID)
    Q_INTERFACES(ltt::desktop::BrowserEngine)
public:
    EmbeddedBrowserController* createController(const BrowserOptions& options) override;
};

} // namespace ltt::desktop
