#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>

// One key of a keyboard layout: its native key code, its position by the XKB name ("AE01" is the key
// printed 1 on a US keyboard, "AD01" its Q) and the keysyms of its unshifted and shifted levels in the
// active group.
struct LayoutKey
{
    quint32 keycode = 0;
    QByteArray position;
    quint32 level1 = 0;
    quint32 level2 = 0;
};

// Virtual-key codes on the keys of a layout, by the rules Windows maps them with:
// - a letter's code is on the key that gives the letter unshifted or shifted;
// - a digit's code is on the key of the digit row that gives the digit unshifted or shifted (AZERTY
//   has its digits shifted);
// - a layout without some letter or digit (Cyrillic, Greek) puts its code on the key of the US position;
// - a punctuation code (";", ",", "[", ...) is on the key that gives its symbol unshifted, else on the
//   key of its US position when that key has no code yet.
// Other codes (function, navigation, keypad keys) are on every key that gives their keysym.
class KeyboardLayout
{
public:
    KeyboardLayout() = default;
    explicit KeyboardLayout(const QList<LayoutKey> &keys);

    // The desktop's layout in its active group; empty where the platform cannot tell.
    static KeyboardLayout active();

    bool isEmpty() const { return m_keys.isEmpty(); }

    // The letter, digit or punctuation code of a key; 0 for other keys and unknown key codes.
    quint8 virtualKeyOf(quint32 keycode) const;

    // The keys that carry a code.
    QList<quint32> keycodesOf(quint8 virtualKey) const;

private:
    QList<LayoutKey> m_keys;
    QHash<quint32, quint8> m_codes; // key code -> letter, digit or punctuation code
};
