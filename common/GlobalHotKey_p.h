#pragma once

class GlobalHotKey;
class QObject;

// The platform implementations; the X11 one is null without an X connection, the portal one where the
// session bus has no desktop portal with global shortcuts. `global`: the X server sees every key press
// (false under Wayland, where XWayland sees only those sent to its own windows).
GlobalHotKey *CreateX11GlobalHotKey(QObject *parent, bool global);
GlobalHotKey *CreatePortalGlobalHotKey(QObject *parent);
GlobalHotKey *CreateNoGlobalHotKey(QObject *parent);
