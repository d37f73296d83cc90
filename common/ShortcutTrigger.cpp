/*
 * Builds the trigger text from a virtual-key code by way of its X keysym, whose xkb name follows
 * the modifier words.
 */
#include "ShortcutTrigger.h"

#include "VirtualKeys.h"

#include <xkbcommon/xkbcommon.h>

QString ShortcutTrigger(quint16 virtualKey, GlobalHotKey::Modifiers modifiers)
{
    // The lookup takes eight bits; without this check 0x151 would be cut to 0x51 and give "q".
    if (virtualKey == 0 || virtualKey > 0xff)
        return {};
    const quint32 keysym = VirtualKeyToKeysym(quint8(virtualKey));
    char name[64];
    if (keysym == 0 || xkb_keysym_get_name(keysym, name, sizeof name) <= 0)
        return {};
    QString trigger;
    if (modifiers & GlobalHotKey::ModControl)
        trigger += QStringLiteral("CTRL+");
    if (modifiers & GlobalHotKey::ModAlt)
        trigger += QStringLiteral("ALT+");
    if (modifiers & GlobalHotKey::ModShift)
        trigger += QStringLiteral("SHIFT+");
    return trigger + QString::fromLatin1(name);
}
