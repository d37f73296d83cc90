#pragma once

#include <QString>
#include <Qt>

// Windows virtual-key codes are the key model of the stored shortcut text on every platform; these
// functions give a code's name and its counterparts among Qt keys and X keysyms.

// The key's name in the shortcut text; empty for codes that have no key.
QString VirtualKeyName(quint8 virtualKey);

// The code of a key event's key; keypad keys are told apart by Qt::KeypadModifier. Shifted symbols of
// a US layout ("!", ":", ...) give the code of their key. 0 when the key has no code.
quint8 VirtualKeyFromQtKey(int key, Qt::KeyboardModifiers modifiers);

// The X keysym a code is grabbed by; 0 when there is none.
quint32 VirtualKeyToKeysym(quint8 virtualKey);
