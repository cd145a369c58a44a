#pragma once

// The embedded browser's engine is a plug-in beside the executable. Qt WebEngine and the Chromium
// libraries under it cost a large share of a start-up that shows no page, so nothing links them:
// the plug-in is loaded when the first controller is made and stays for the run.

#include <QString>
#include <QtPlugin>

namespace ltt::desktop {

class EmbeddedBrowserController;

struct BrowserOptions {
    // Non-empty: a persistent profile of that name (cookies survive the run); else off the record.
    QString persistentStorageName;
};

class BrowserEngine {
public:
    virtual ~BrowserEngine() = default;
    // A new controller without a parent; the caller owns it.
    [[nodiscard]] virtual EmbeddedBrowserController* createController(const BrowserOptions& options) = 0;
};

// The plug-in's file name without "lib" and ".so"; it is looked for in the executable's folder
// and the other library paths of the application (tests add the one of the build).
inline constexpr const char* kBrowserEnginePlugin = "ltt_web_engine";

// Loads the plug-in on the first call. Null, logged once, when it cannot be loaded.
BrowserEngine* browserEngine();

// False when Chromium would end the whole process on its first page: as root with its sandbox on.
// The sandbox is never switched off here; such a run has no embedded browser.
bool embeddedBrowserCanRun();

} // namespace ltt::desktop

#define LTT_BROWSER_ENGINE_IID "app.lantuotuo.desktop.BrowserEngine/1"
Q_DECLARE_INTERFACE(ltt::desktop::BrowserEngine, LTT_BROWSER_ENGINE_IID)
