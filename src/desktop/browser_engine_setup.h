#pragma once

// What Qt WebEngine would set up itself if it were loaded before the application object, which it
// no longer is (desktop/browser_engine.h). Header-only so that test programs need not link the
// desktop module for it.

#include <QCoreApplication>

namespace ltt::desktop {

// Qt Quick, which shows the pages, renders through OpenGL. Called before the QApplication exists.
// The OpenGL context that pages share with every window is made by the engine plug-in when it
// loads: Qt::AA_ShareOpenGLContexts set here would load the OpenGL driver at every start.
inline void prepareForBrowserEngine()
{
    if (!qEnvironmentVariableIsSet("QSG_RHI_BACKEND"))
        qputenv("QSG_RHI_BACKEND", "opengl");
}

} // namespace ltt::desktop
