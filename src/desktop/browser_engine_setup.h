#pragma once

// What Qt WebEngine would set up itself if it were loaded before the application object, which it
// no longer is (desktop/browser_engine.h). Header-only so that test programs need not link the
// desktop module for it.

#include <QCoreApplication>

namespace ltt::desktop {

// Pages share GL resources with every window, and Qt Quick, which shows them, renders through
// OpenGL. Called before the QApplication exists.
inline void prepareForBrowserEngine()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (!qEnvironmentVariableIsSet("QSG_RHI_BACKEND"))
        qputenv("QSG_RHI_BACKEND", "opengl");
}

} // namespace ltt::desktop
