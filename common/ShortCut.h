#pragma once

#include <QString>

// A shortcut value: the virtual-key code in bits 0 to 7 and the modifier bits below. 0 is no shortcut.
constexpr quint16 scShift = 0x2000;
constexpr quint16 scCtrl = 0x4000;
constexpr quint16 scAlt = 0x8000;
constexpr quint16 scModifiers = scShift | scCtrl | scAlt;

// The modifier words of a value in their fixed order, such as "Shift+Ctrl+Alt+".
QString ShortCutModifierText(quint16 shortCut);

// The shortcut text, such as "Ctrl+Alt+Q"; empty when the key has no name.
QString ShortCutToText(quint16 shortCut);

// Reads a shortcut text: modifier words ("Shift+", "Ctrl+" or "^", "Alt+") in any order and case, then
// a key name. 0 when the key name is unknown or missing.
quint16 TextToShortCut(const QString &text);
