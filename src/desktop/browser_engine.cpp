#include "desktop/browser_engine.h"

#include "core/logging.h"

#include <QElapsedTimer>
#include <QPluginLoader>

#include <unistd.h>

namespace ltt::desktop {

BrowserEngine* browserEngine()
{
    static bool tried = false;
    static BrowserEngine* engine = nullptr;
    if (std::exchange(tried, true))
        return engine;
    QElapsedTimer clock;
    clock.start();
    // A bare name is looked for, with the platform's prefix and suffix, in every library path of the
    // application; the executable's folder is one of them.
    QPluginLoader loader(QString::fromLatin1(kBrowserEnginePlugin));
    QObject* root = loader.instance();
    if (!root) {
        logError(QStringLiteral("[Browser] the browser engine plug-in cannot be loaded"), loader.errorString());
        return nullptr;
    }
    engine = qobject_cast<BrowserEngine*>(root);
    if (!engine) {
        logError(QStringLiteral("[Browser] %1 is not a browser engine plug-in").arg(loader.fileName()));
        return nullptr;
    }
    logInfo(QStringLiteral("[Browser] engine loaded from %1 in %2 ms").arg(loader.fileName()).arg(clock.elapsed()));
    return engine;
}

bool embeddedBrowserCanRun()
{
    if (::geteuid() != 0)
        return true;
    return qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")
        || qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QLatin1String("--no-sandbox"));
}

} // namespace ltt::desktop
