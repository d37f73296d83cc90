/*
 * Answers both desktop queries with empty results, without asking any window system.
 */
#include "WorkArea.h"

QList<PanelStrut> DesktopStruts()
{
    return {};
}

QRect DesktopWorkArea()
{
    return {};
}
