/*
 * Picks a hot-key implementation at run time and turns a shortcut value's modifier bits into
 * flags. Under Wayland the portal's answer is looked at first, then the X grab; the implementation
 * that refuses every key ends the chain, so create() does not return null.
 */
#include "GlobalHotKey.h"

#include "GlobalHotKey_p.h"
#include "ShortCut.h"

GlobalHotKey *GlobalHotKey::create(QObject *parent)
{
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#ifdef ZORVEK_HAVE_PORTAL
    if (wayland) {
        switch (PortalGlobalShortcutsAnswer()) {
        case PortalGlobalShortcuts::Pending:
            return CreatePendingGlobalHotKey(parent);
        case PortalGlobalShortcuts::Available:
            if (GlobalHotKey *hotKey = CreatePortalGlobalHotKey(parent))
                return hotKey;
            break;
        case PortalGlobalShortcuts::Missing:
            break;
        }
    }
#endif
#ifdef ZORVEK_HAVE_X11
    if (GlobalHotKey *hotKey = CreateX11GlobalHotKey(parent, !wayland))
        return hotKey;
#endif
    return CreateNoGlobalHotKey(parent);
}

GlobalHotKey::Modifiers GlobalHotKey::modifiersOf(quint16 shortCut)
{
    Modifiers modifiers;
    if (shortCut & scShift)
        modifiers |= ModShift;
    if (shortCut & scCtrl)
        modifiers |= ModControl;
    if (shortCut & scAlt)
        modifiers |= ModAlt;
    return modifiers;
}
