/*
 * Reports no struts and no work area, leaving WorkAreaOf to noted maximised geometry or Qt's.
 */
#include "WorkArea.h"

#include <QGuiApplication>

QList<PanelStrut> DesktopStruts()
{
    return {};
}

QRect DesktopWorkArea()
{
    return {};
}

bool WindowManagerMaximises()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
