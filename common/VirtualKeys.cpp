/*
 * Maps virtual-key codes to names and X keysyms, and Qt keys to codes. Two tables are built on
 * first use: keyTable, indexed by code, answers VirtualKeyName and VirtualKeyToKeysym, and
 * qtKeyTable, hashed by Qt key, answers VirtualKeyFromQtKey. Both take their rows from NamedKeys
 * as well as from the digit, letter and function-key ranges, so a range changed in one has to be
 * changed in the other. Keypad digits and signs share their Qt keys with the main keys, so
 * keypadVirtualKey is asked first when the event carries the keypad modifier.
 */
#include "VirtualKeys.h"

#include <QHash>
#include <array>

namespace {

struct NamedKey
{
    quint8 virtualKey;
    const char *name;
    // 0 where no Qt key singles this one out: keypad signs arrive as their character with the
    // keypad modifier, and both Shift keys as Key_Shift.
    int qtKey;
    // Not unique: 0x10 and 0xa0 both have 0xffe1, so a keysym does not lead back to one code.
    quint32 keysym;
};

// Keys outside the digit, letter and function-key ranges. Where Windows names a key from the keyboard
// layout, the names are those its US-English layout gives; keys that the layout names alike (the two
// Ctrl keys, "/" and the keypad "/") get a name of their own here, so that every code reads back as
// itself. Codes missing from this table have no key and no name.
const NamedKey NamedKeys[] = {
    {0x08, "BkSp", Qt::Key_Backspace, 0xff08},
    {0x09, "Tab", Qt::Key_Tab, 0xff09},
    {0x0c, "Num 5", Qt::Key_Clear, 0xff9d}, // keypad 5 with NumLock off
    {0x0d, "Enter", Qt::Key_Return, 0xff0d},
    {0x10, "Shift", Qt::Key_Shift, 0xffe1},
    {0x11, "Ctrl", Qt::Key_Control, 0xffe3},
    {0x12, "Alt", Qt::Key_Alt, 0xffe9},
    {0x13, "Pause", Qt::Key_Pause, 0xff13},
    {0x14, "Caps Lock", Qt::Key_CapsLock, 0xffe5},
    {0x1b, "Esc", Qt::Key_Escape, 0xff1b},
    {0x20, "Space", Qt::Key_Space, 0x0020},
    {0x21, "PgUp", Qt::Key_PageUp, 0xff55},
    {0x22, "PgDn", Qt::Key_PageDown, 0xff56},
    {0x23, "End", Qt::Key_End, 0xff57},
    {0x24, "Home", Qt::Key_Home, 0xff50},
    {0x25, "Left", Qt::Key_Left, 0xff51},
    {0x26, "Up", Qt::Key_Up, 0xff52},
    {0x27, "Right", Qt::Key_Right, 0xff53},
    {0x28, "Down", Qt::Key_Down, 0xff54},
    {0x2c, "Print Screen", Qt::Key_Print, 0xff61},
    {0x2d, "Ins", Qt::Key_Insert, 0xff63},
    {0x2e, "Del", Qt::Key_Delete, 0xffff},
    {0x5b, "Left Windows", Qt::Key_Super_L, 0xffeb},
    {0x5c, "Right Windows", Qt::Key_Super_R, 0xffec},
    {0x5d, "Application", Qt::Key_Menu, 0xff67},
    {0x5f, "Sleep", Qt::Key_Sleep, 0x1008ff2f},
    {0x6a, "Num *", 0, 0xffaa},
    {0x6b, "Num +", 0, 0xffab},
    {0x6d, "Num -", 0, 0xffad},
    {0x6e, "Num Del", 0, 0xffae},
    {0x6f, "Num /", 0, 0xffaf},
    {0x90, "Num Lock", Qt::Key_NumLock, 0xff7f},
    {0x91, "Scroll Lock", Qt::Key_ScrollLock, 0xff14},
    {0xa0, "Left Shift", 0, 0xffe1},
    {0xa1, "Right Shift", 0, 0xffe2},
    {0xa2, "Left Ctrl", 0, 0xffe3},
    {0xa3, "Right Ctrl", 0, 0xffe4},
    {0xa4, "Left Alt", 0, 0xffe9},
    {0xa5, "Right Alt", 0, 0xffea},
    {0xa6, "Browser Back", Qt::Key_Back, 0x1008ff26},
    {0xa7, "Browser Forward", Qt::Key_Forward, 0x1008ff27},
    {0xa8, "Browser Refresh", Qt::Key_Refresh, 0x1008ff29},
    {0xa9, "Browser Stop", Qt::Key_Stop, 0x1008ff28},
    {0xaa, "Browser Search", Qt::Key_Search, 0x1008ff1b},
    {0xab, "Browser Favorites", Qt::Key_Favorites, 0x1008ff30},
    {0xac, "Browser Home", Qt::Key_HomePage, 0x1008ff18},
    {0xad, "Mute", Qt::Key_VolumeMute, 0x1008ff12},
    {0xae, "Volume Down", Qt::Key_VolumeDown, 0x1008ff11},
    {0xaf, "Volume Up", Qt::Key_VolumeUp, 0x1008ff13},
    {0xb0, "Next Track", Qt::Key_MediaNext, 0x1008ff17},
    {0xb1, "Previous Track", Qt::Key_MediaPrevious, 0x1008ff16},
    {0xb2, "Stop Media", Qt::Key_MediaStop, 0x1008ff15},
    {0xb3, "Play/Pause", Qt::Key_MediaPlay, 0x1008ff14},
    {0xb4, "Mail", Qt::Key_LaunchMail, 0x1008ff19},
    {0xb5, "Media Select", Qt::Key_LaunchMedia, 0x1008ff32},
    {0xb6, "My Computer", Qt::Key_Launch0, 0x1008ff33},
    {0xb7, "Calculator", Qt::Key_Calculator, 0x1008ff1d},
    {0xba, ";", Qt::Key_Semicolon, 0x003b},
    {0xbb, "=", Qt::Key_Equal, 0x003d},
    {0xbc, ",", Qt::Key_Comma, 0x002c},
    {0xbd, "-", Qt::Key_Minus, 0x002d},
    {0xbe, ".", Qt::Key_Period, 0x002e},
    {0xbf, "/", Qt::Key_Slash, 0x002f},
    {0xc0, "`", Qt::Key_QuoteLeft, 0x0060},
    {0xdb, "[", Qt::Key_BracketLeft, 0x005b},
    {0xdc, "\\", Qt::Key_Backslash, 0x005c},
    {0xdd, "]", Qt::Key_BracketRight, 0x005d},
    {0xde, "'", Qt::Key_Apostrophe, 0x0027},
};

// Other Qt keys of the same keys: alternative names and the shifted symbols of a US layout.
const std::pair<int, quint8> QtKeyAliases[] = {
    {Qt::Key_Backtab, 0x09},    {Qt::Key_Enter, 0x0d},
    {Qt::Key_SysReq, 0x2c},     {Qt::Key_MediaTogglePlayPause, 0xb3},
    {Qt::Key_Launch1, 0xb7},    {Qt::Key_ParenRight, 0x30},
    {Qt::Key_Exclam, 0x31},     {Qt::Key_At, 0x32},
    {Qt::Key_NumberSign, 0x33}, {Qt::Key_Dollar, 0x34},
    {Qt::Key_Percent, 0x35},    {Qt::Key_AsciiCircum, 0x36},
    {Qt::Key_Ampersand, 0x37},  {Qt::Key_Asterisk, 0x38},
    {Qt::Key_ParenLeft, 0x39},  {Qt::Key_Colon, 0xba},
    {Qt::Key_Plus, 0xbb},       {Qt::Key_Less, 0xbc},
    {Qt::Key_Underscore, 0xbd}, {Qt::Key_Greater, 0xbe},
    {Qt::Key_Question, 0xbf},   {Qt::Key_AsciiTilde, 0xc0},
    {Qt::Key_BraceLeft, 0xdb},  {Qt::Key_Bar, 0xdc},
    {Qt::Key_BraceRight, 0xdd}, {Qt::Key_QuoteDbl, 0xde},
};

// An entry left at its defaults, with an empty name and keysym 0, stands for a code without a key.
struct KeyInfo
{
    QString name;
    quint32 keysym = 0;
};

// Has an entry for every quint8 value, so callers index it without a range check.
const std::array<KeyInfo, 256> &keyTable()
{
    static const std::array<KeyInfo, 256> table = [] {
        std::array<KeyInfo, 256> t;
        for (int i = 0; i <= 9; ++i) {
            // Top-row codes and keysyms are both the ASCII digits: 7 has code 0x37 and keysym
            // 0x37, while keypad 7 has 0x67 and 0xffb7.
            t[0x30 + i] = {QString::number(i), quint32(0x30 + i)};
            t[0x60 + i] = {QString::number(i), quint32(0xffb0 + i)}; // keypad digits read like the top row
        }
        // The code is the capital letter's and the keysym the small letter's: Q is 0x51 with
        // keysym 0x71.
        for (int i = 0; i < 26; ++i)
            t[0x41 + i] = {QString(QLatin1Char(char('A' + i))), quint32('a' + i)};
        // Both ranges run without gaps from F1 to F24: F5 is 0x74 with 0xffc2, F24 is 0x87 with
        // 0xffd5.
        for (int i = 0; i < 24; ++i)
            t[0x70 + i] = {QStringLiteral("F%1").arg(i + 1), quint32(0xffbe + i)};
        // A row replaces what its entry holds, so a code from the ranges above must not appear in
        // NamedKeys.
        for (const NamedKey &k : NamedKeys)
            t[k.virtualKey] = {QLatin1String(k.name), k.keysym};
        return t;
    }();
    return table;
}

// An insert replaces an earlier entry for the same Qt key, so the aliases, which come last, would
// win over a named row.
const QHash<int, quint8> &qtKeyTable()
{
    static const QHash<int, quint8> table = [] {
        QHash<int, quint8> t;
        for (int i = 0; i <= 9; ++i)
            t.insert(Qt::Key_0 + i, quint8(0x30 + i));
        for (int i = 0; i < 26; ++i)
            t.insert(Qt::Key_A + i, quint8(0x41 + i));
        for (int i = 0; i < 24; ++i)
            t.insert(Qt::Key_F1 + i, quint8(0x70 + i));
        for (const NamedKey &k : NamedKeys) {
            // Without this test the rows with 0 would overwrite one another under key 0, and an
            // event without a key would get the last one's code instead of 0.
            if (k.qtKey != 0)
                t.insert(k.qtKey, k.virtualKey);
        }
        // Several Qt keys may lead to one code: Key_1 and Key_Exclam both give 0x31.
        for (const auto &[qtKey, virtualKey] : QtKeyAliases)
            t.insert(qtKey, virtualKey);
        return t;
    }();
    return table;
}

// Gives the code of a keypad digit or sign, or 0 to leave the key to the common table. Key_7
// becomes 0x67 here, where qtKeyTable has 0x37.
quint8 keypadVirtualKey(int key)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return quint8(0x60 + key - Qt::Key_0);
    switch (key) {
    case Qt::Key_Asterisk:
        return 0x6a;
    case Qt::Key_Plus:
        return 0x6b;
    case Qt::Key_Minus:
        return 0x6d;
    // The decimal key types a period or a comma depending on the layout; it is one key either way.
    case Qt::Key_Period:
    case Qt::Key_Comma:
        return 0x6e;
    case Qt::Key_Slash:
        return 0x6f;
    default:
        return 0; // keypad navigation keys are the keys they stand for
    }
}

} // namespace

QString VirtualKeyName(quint8 virtualKey)
{
    return keyTable()[virtualKey].name;
}

quint8 VirtualKeyFromQtKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & Qt::KeypadModifier) {
        // On 0 the lookup goes on below: keypad Enter arrives as Key_Enter, and its alias gives
        // 0x0d.
        if (const quint8 virtualKey = keypadVirtualKey(key))
            return virtualKey;
    }
    return qtKeyTable().value(key, 0);
}

quint32 VirtualKeyToKeysym(quint8 virtualKey)
{
    return keyTable()[virtualKey].keysym;
}
