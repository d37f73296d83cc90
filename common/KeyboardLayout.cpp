/*
 * Builds a table from native key codes to virtual-key codes in the constructor, then answers
 * lookups in both directions. The passes run in order of priority: letters and digits by symbol,
 * the missing ones by US position, then punctuation by unshifted symbol and last by US position.
 * No pass replaces a code that an earlier one gave a key, so their order decides the outcome.
 * Codes outside these groups never enter the table; keycodesOf searches the stored keys for their
 * keysym instead.
 */
#include "KeyboardLayout.h"

#include "VirtualKeys.h"

#include <QSet>

namespace {

// Positions of the US layout's letters, digits and punctuation.
const char *const LetterPositions[26]
    = {"AC01", "AB05", "AB03", "AC03", "AD03", "AC04", "AC05", "AC06", "AD08", "AC07", "AC08", "AC09", "AB07",
       "AB06", "AD09", "AD10", "AD01", "AD04", "AC02", "AD05", "AD07", "AB04", "AD02", "AB02", "AD06", "AB01"};
const char *const DigitPositions[10] = {"AE10", "AE01", "AE02", "AE03", "AE04", "AE05", "AE06", "AE07", "AE08", "AE09"};
const std::pair<quint8, const char *> PunctuationPositions[] = {
    {0xba, "AC10"}, {0xbb, "AE12"}, {0xbc, "AB08"}, {0xbd, "AE11"}, {0xbe, "AB09"}, {0xbf, "AB10"},
    {0xc0, "TLDE"}, {0xdb, "AD11"}, {0xdc, "BKSL"}, {0xdd, "AD12"}, {0xde, "AC11"},
};

bool isLetter(quint8 code)
{
    return code >= 0x41 && code <= 0x5a;
}
bool isDigit(quint8 code)
{
    return code >= 0x30 && code <= 0x39;
}
bool isPunctuation(quint8 code)
{
    // The range also spans codes that PunctuationPositions does not list, such as 0xc1. No key
    // ever carries those, so keycodesOf gives an empty list for them.
    return code >= 0xba && code <= 0xde;
}

// The letter or digit code a keysym gives; Latin-1 keysyms are their characters.
quint8 letterOrDigit(quint32 keysym)
{
    if (keysym >= 'a' && keysym <= 'z')
        return quint8(keysym - 'a' + 'A');
    if ((keysym >= 'A' && keysym <= 'Z') || (keysym >= '0' && keysym <= '9'))
        return quint8(keysym);
    return 0;
}

quint8 punctuationOf(quint32 keysym)
{
    for (const auto &[code, position] : PunctuationPositions) {
        Q_UNUSED(position);
        if (VirtualKeyToKeysym(code) == keysym)
            return code;
    }
    return 0;
}

} // namespace

KeyboardLayout::KeyboardLayout(const QList<LayoutKey> &keys)
    : m_keys(keys)
{
    // Letters and digits the layout gives.
    for (const LayoutKey &key : keys) {
        // The unshifted level is tried first, and a key takes one code at most. On AZERTY's AE01,
        // '&' gives 0 and fails both tests, then the shifted '1' gives 0x31 and is taken.
        for (quint32 keysym : {key.level1, key.level2}) {
            const quint8 code = letterOrDigit(keysym);
            const bool fits = isLetter(code) || (isDigit(code) && key.position.startsWith("AE"));
            if (fits && !m_codes.contains(key.keycode)) {
                m_codes.insert(key.keycode, code);
                break;
            }
        }
    }
    // Holds the codes found by symbol, so that none of them is also put on its US position. AZERTY
    // gives M at AC10, so AB07, the US place of M, stays free for punctuation.
    QSet<quint8> given;
    for (quint8 code : std::as_const(m_codes))
        given.insert(code);
    QHash<QByteArray, quint8> usPositions;
    for (int i = 0; i < 26; ++i)
        usPositions.insert(LetterPositions[i], quint8('A' + i));
    for (int i = 0; i < 10; ++i)
        usPositions.insert(DigitPositions[i], quint8('0' + i));
    // Those it lacks, on the US positions.
    for (const LayoutKey &key : keys) {
        const quint8 code = usPositions.value(key.position);
        if (code != 0 && !given.contains(code) && !m_codes.contains(key.keycode))
            m_codes.insert(key.keycode, code);
    }
    // Punctuation by its unshifted symbol, then by position.
    QSet<quint8> punctuation;
    for (const LayoutKey &key : keys) {
        const quint8 code = punctuationOf(key.level1);
        if (code != 0 && !m_codes.contains(key.keycode)) {
            m_codes.insert(key.keycode, code);
            punctuation.insert(code);
        }
    }
    for (const LayoutKey &key : keys) {
        for (const auto &[code, position] : PunctuationPositions) {
            // Only codes that no key gives by symbol are placed here, and only on keys still
            // without a code.
            if (key.position == position && !punctuation.contains(code) && !m_codes.contains(key.keycode)) {
                m_codes.insert(key.keycode, code);
                break;
            }
        }
    }
}

quint8 KeyboardLayout::virtualKeyOf(quint32 keycode) const
{
    return m_codes.value(keycode, 0);
}

QList<quint32> KeyboardLayout::keycodesOf(quint8 virtualKey) const
{
    QList<quint32> keycodes;
    if (isLetter(virtualKey) || isDigit(virtualKey) || isPunctuation(virtualKey)) {
        for (auto it = m_codes.cbegin(); it != m_codes.cend(); ++it) {
            if (it.value() == virtualKey)
                keycodes.append(it.key());
        }
        // QHash iterates in no fixed order; sorting gives the same list for the same layout.
        std::sort(keycodes.begin(), keycodes.end());
        return keycodes;
    }
    // The remaining codes are matched by keysym on either level, in the order of the layout's
    // keys; a code without a keysym gives an empty list.
    const quint32 keysym = VirtualKeyToKeysym(virtualKey);
    if (keysym == 0)
        return keycodes;
    for (const LayoutKey &key : m_keys) {
        if ((key.level1 == keysym || key.level2 == keysym) && !keycodes.contains(key.keycode))
            keycodes.append(key.keycode);
    }
    return keycodes;
}
