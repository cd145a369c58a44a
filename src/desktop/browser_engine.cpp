#include "desktop/browser_engine.h"

#include "core/logging.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QPluginLoader>

#include <unistd.h>

#include <utility>

// The context that every OpenGL context of the process shares with, which Qt makes itself when
// Qt::AA_ShareOpenGLContexts is set before the application object. QtGui exports both; only a
// private header declares them.
QOpenGLContext* qt_gl_global_share_context();
void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace ltt::desktop {

namespace {

QOpenGLContext* g_shareContext = nullptr;

void deleteShareContext()
{
    qt_gl_set_global_share_context(nullptr);
    delete std::exchange(g_shareContext, nullptr);
}

// Web pages share their OpenGL resources with every window. Set before the application object,
// the attribute would load the OpenGL driver at every start, tens of megabytes that a run showing
// no page never needs; it is set here instead, before the engine library loads and looks for the
// context (the library makes it itself only when it is loaded before the application object, and
// otherwise warns).
void shareOpenGlContexts()
{
    if (qt_gl_global_share_context())
        return;
    g_shareContext = new QOpenGLContext;
    g_shareContext->setFormat(QSurfaceFormat::defaultFormat());
    if (!g_shareContext->create())
        logWarn(QStringLiteral("[Browser] the shared OpenGL context could not be made"));
    qt_gl_set_global_share_context(g_shareContext);
    qAddPostRoutine(deleteShareContext);
    // Classes such as QOpenGLWidget read the attribute when they make their contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

} // namespace

BrowserEngine* browserEngine()
{
    static bool tried = false;
    static BrowserEngine* engine = nullptr;
    if (std::exchange(tried, true))
        return engine;
    QElapsedTimer clock;
    clock.start();
    shareOpenGlContexts();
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
