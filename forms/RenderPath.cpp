#include "RenderPath.h"

#include "DisplayOpenGL.h"

#include <QQuickWindow>

namespace {
bool software = false;
}

void ChooseRenderPath()
{
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") || !qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND")) {
        software = qEnvironmentVariable("QT_QUICK_BACKEND") == QLatin1String("software");
        return;
    }
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (platform.isEmpty() ? !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") : platform != QLatin1String("xcb"))
        return;
    if (ProbeDisplayOpenGL() != DisplayOpenGL::Software)
        return;
    software = true;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
}

bool SoftwareCompositing()
{
    return software;
}
