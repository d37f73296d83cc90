#pragma once

#include <functional>

class GlobalHotKey;
class QObject;

// The platform implementations; the X11 one is null without an X connection, the portal one without a
// session bus. `global`: the X server sees every key press
// (false under Wayland, where XWayland sees only those sent to its own windows).
GlobalHotKey *CreateX11GlobalHotKey(QObject *parent, bool global);
GlobalHotKey *CreatePortalGlobalHotKey(QObject *parent);
GlobalHotKey *CreateNoGlobalHotKey(QObject *parent);

// Whether the session's desktop portal has global shortcuts. The first call asks the portal; until it
// answers this says Pending, and `whenAnswered` is called on `receiver`'s thread once it has.
enum class PortalGlobalShortcuts { Pending, Available, Missing };
PortalGlobalShortcuts PortalGlobalShortcutsAnswer(QObject *receiver = nullptr,
                                                  const std::function<void()> &whenAnswered = {});
// Stands in for the implementation until the portal's answer tells which it is, keeping the key asked for.
GlobalHotKey *CreatePendingGlobalHotKey(QObject *parent);
