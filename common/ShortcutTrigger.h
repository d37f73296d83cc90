#pragma once

#include "GlobalHotKey.h"

#include <QString>

// A hot key in the trigger form the desktop portal takes: modifiers and the xkb keysym name joined by "+"
// ("CTRL+ALT+q", "SHIFT+F5", "KP_1"). Empty for a code that has no key.
QString ShortcutTrigger(quint16 virtualKey, GlobalHotKey::Modifiers modifiers);
