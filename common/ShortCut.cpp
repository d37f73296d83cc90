/*
 * Turns a 16-bit shortcut value into text and back, with VirtualKeyName as the source of key names
 * in both directions. Writing puts the modifier words before the name; reading strips those words
 * from the front, then searches the codes for the name that is left.
 */
#include "ShortCut.h"

#include "VirtualKeys.h"

QString ShortCutModifierText(quint16 shortCut)
{
    QString text;
    if (shortCut & scShift)
        text += QStringLiteral("Shift+");
    if (shortCut & scCtrl)
        text += QStringLiteral("Ctrl+");
    if (shortCut & scAlt)
        text += QStringLiteral("Alt+");
    return text;
}

QString ShortCutToText(quint16 shortCut)
{
    const QString name = VirtualKeyName(quint8(shortCut & 0xff));
    if (name.isEmpty())
        return {};
    return ShortCutModifierText(shortCut) + name;
}

quint16 TextToShortCut(const QString &text)
{
    static const struct
    {
        QString word;
        quint16 bit;
    } Words[] = {{QStringLiteral("Shift+"), scShift},
                 {QStringLiteral("^"), scCtrl},
                 {QStringLiteral("Ctrl+"), scCtrl},
                 {QStringLiteral("Alt+"), scAlt}};

    quint16 modifiers = 0;
    QStringView rest(text);
    // Each pass strips one word and starts over, so order and repeats do not matter: "^alt+q" sets
    // scCtrl, then scAlt, and leaves "q", which matches 0x51 and gives 0xc051.
    for (bool found = true; found;) {
        found = false;
        for (const auto &w : Words) {
            if (rest.startsWith(w.word, Qt::CaseInsensitive)) {
                rest = rest.mid(w.word.size());
                modifiers |= w.bit;
                found = true;
                break;
            }
        }
    }
    if (rest.isEmpty())
        return 0;
    // Upward, so that a name shared by several keys (the keypad digits) gives the lowest code.
    for (int code = 0x08; code <= 0xff; ++code) {
        const QString name = VirtualKeyName(quint8(code));
        if (!name.isEmpty() && rest.compare(name, Qt::CaseInsensitive) == 0)
            return quint16(modifiers | code);
    }
    return 0;
}
