#include "WorkArea.h"

QList<PanelStrut> DesktopStruts()
{
    return {};
}
