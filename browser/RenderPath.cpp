/*
 * Settles at start-up whether pages are composed in software and keeps the answer for
 * SoftwareCompositing; ChooseRenderPath and RenderPathChosen bracket the making of the application
 * object.
 */
#include "RenderPath.h"

#include "DisplayOpenGL.h"

#include <QQuickWindow>

namespace {
bool software = false;
bool setIntegration = false; // QT_XCB_GL_INTEGRATION set here, for the application object only
} // namespace

void ChooseRenderPath(const QByteArray &chosenPlatform)
{
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") || !qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND")) {
        software = qEnvironmentVariable("QT_QUICK_BACKEND") == QLatin1String("software");
        return;
    }
    const QByteArray platform = chosenPlatform.isEmpty() ? qgetenv("QT_QPA_PLATFORM") : chosenPlatform;
    // With no platform named, a set WAYLAND_DISPLAY ends it here; a named one goes on only if it
    // is exactly "xcb", so "wayland" returns before the display is probed.
    if (platform.isEmpty() ? !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") : platform != "xcb")
        return;
    if (ProbeDisplayOpenGL() != DisplayOpenGL::Software)
        return;
    software = true;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION")) {
        qputenv("QT_XCB_GL_INTEGRATION", "none");
        setIntegration = true;
    }
}

void RenderPathChosen()
{
    if (setIntegration)
        qunsetenv("QT_XCB_GL_INTEGRATION");
    setIntegration = false;
}

bool SoftwareCompositing()
{
    return software;
}
