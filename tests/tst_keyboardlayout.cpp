/*
 * Checks the mapping between keys and Windows virtual-key codes, in both directions, on keymaps
 * that xkbcommon builds from xkeyboard-config data. compile() turns a layout name into a
 * KeyboardLayout plus a table from position names such as AD01 to key codes. The tests pick a key
 * by its position, ask for its code, then go back from the code to the key. Only the first two
 * levels of a keymap's first layout reach KeyboardLayout.
 */
#include "KeyboardLayout.h"

#include <QTest>
#include <memory>
#include <xkbcommon/xkbcommon.h>

namespace {

// A layout as xkeyboard-config defines it, compiled here the way the X server compiles it.
struct Compiled
{
    KeyboardLayout layout;
    QHash<QByteArray, quint32> keycodes; // position -> key code
};

// If the keymap does not compile, both members stay empty; the table-driven tests check
// layout.isEmpty() before any lookup.
Compiled compile(const char *layoutName, const char *variant = "")
{
    Compiled result;
    // The flag makes xkbcommon ignore the XKB_DEFAULT_* variables, so the session running the test
    // cannot change the keymap.
    std::unique_ptr<xkb_context, void (*)(xkb_context *)> context(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES),
                                                                  xkb_context_unref);
    const xkb_rule_names names {"evdev", "pc105", layoutName, variant, ""};
    std::unique_ptr<xkb_keymap, void (*)(xkb_keymap *)> keymap(
        xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS), xkb_keymap_unref);
    if (!keymap)
        return result;
    QList<LayoutKey> keys;
    for (xkb_keycode_t k = xkb_keymap_min_keycode(keymap.get()); k <= xkb_keymap_max_keycode(keymap.get()); ++k) {
        const char *name = xkb_keymap_key_get_name(keymap.get(), k);
        // The key code range can have gaps, and a named key may carry no symbols at all; neither
        // gives a LayoutKey.
        if (!name || xkb_keymap_num_layouts_for_key(keymap.get(), k) == 0)
            continue;
        // A level stays 0 unless it gives exactly one keysym, so a key with a single level ends up
        // with 0 as its second.
        quint32 levels[2] = {0, 0};
        for (int level = 0; level < 2; ++level) {
            const xkb_keysym_t *syms = nullptr;
            if (xkb_keymap_key_get_syms_by_level(keymap.get(), k, 0, level, &syms) == 1)
                levels[level] = syms[0];
        }
        // QByteArray copies the name, which belongs to the keymap and is gone once this function
        // returns.
        keys.append({k, QByteArray(name), levels[0], levels[1]});
        result.keycodes.insert(QByteArray(name), k);
    }
    result.layout = KeyboardLayout(keys);
    return result;
}

} // namespace

// Virtual-key codes on the keys of real layouts (xkeyboard-config), by the Windows rules.
class TestKeyboardLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void codesOnKeys_data()
    {
        QTest::addColumn<QByteArray>("layout");
        QTest::addColumn<QByteArray>("position");
        QTest::addColumn<int>("virtualKey");
        QTest::newRow("us Q") << QByteArray("us") << QByteArray("AD01") << 0x51;
        QTest::newRow("us 1") << QByteArray("us") << QByteArray("AE01") << 0x31;
        QTest::newRow("us ;") << QByteArray("us") << QByteArray("AC10") << 0xba;
        // The digit is on the shifted level here. Digits and letters have their ASCII value as
        // code, so 1 gives 0x31.
        QTest::newRow("fr 1/& is 1") << QByteArray("fr") << QByteArray("AE01") << 0x31;
        QTest::newRow("fr 0/a-grave is 0") << QByteArray("fr") << QByteArray("AE10") << 0x30;
        QTest::newRow("fr A where US has Q") << QByteArray("fr") << QByteArray("AD01") << 0x41;
        QTest::newRow("fr M where US has ;") << QByteArray("fr") << QByteArray("AC10") << 0x4d;
        QTest::newRow("fr , where US has M") << QByteArray("fr") << QByteArray("AB07") << 0xbc;
        // The hyphen shares a key with 6 on this layout, and that key has the digit's code. So
        // 0xbd is still free for AE11, the hyphen's US place.
        QTest::newRow("fr ) takes its US place") << QByteArray("fr") << QByteArray("AE11") << 0xbd;
        QTest::newRow("de Z where US has Y") << QByteArray("de") << QByteArray("AD06") << 0x5a;
        QTest::newRow("de Y where US has Z") << QByteArray("de") << QByteArray("AB01") << 0x59;
        QTest::newRow("de - by its symbol") << QByteArray("de") << QByteArray("AB10") << 0xbd;
        // AE11 is the US place of 0xbd, but the row above has that code on AB10, so nothing is
        // left for this key.
        QTest::newRow("de sharp s: - is elsewhere") << QByteArray("de") << QByteArray("AE11") << 0;
        // A Cyrillic letter has no code of its own, so the key takes the one of its US place: Q,
        // 0x51.
        QTest::newRow("ru letters on US places") << QByteArray("ru") << QByteArray("AD01") << 0x51;
        QTest::newRow("ru digits") << QByteArray("ru") << QByteArray("AE05") << 0x35;
        QTest::newRow("keypad has no letter code") << QByteArray("fr") << QByteArray("KP1") << 0;
        QTest::newRow("function key has none") << QByteArray("de") << QByteArray("FK05") << 0;
    }
    void codesOnKeys()
    {
        QFETCH(QByteArray, layout);
        QFETCH(QByteArray, position);
        QFETCH(int, virtualKey);
        const Compiled c = compile(layout.constData());
        QVERIFY2(!c.layout.isEmpty(), "xkeyboard-config has the layout");
        const quint32 keycode = c.keycodes.value(position);
        // value() gives 0 for an unknown position; without this check a mistyped position could
        // pass in the rows that expect 0.
        QVERIFY(keycode != 0);
        QCOMPARE(int(c.layout.virtualKeyOf(keycode)), virtualKey);
        // 0 means no code, so there is a way back to check only for the other rows.
        if (virtualKey != 0)
            QCOMPARE(c.layout.keycodesOf(quint8(virtualKey)), QList<quint32> {keycode});
    }

    // Every letter and digit is on exactly one key, and each key's code leads back to it.
    void everyCodeOnceAndBack_data()
    {
        QTest::addColumn<QByteArray>("layout");
        QTest::addColumn<QByteArray>("variant");
        for (const char *l : {"us", "fr", "de", "ru", "gr", "cz", "be"})
            QTest::newRow(l) << QByteArray(l) << QByteArray();
        QTest::newRow("us dvorak") << QByteArray("us") << QByteArray("dvorak");
    }
    void everyCodeOnceAndBack()
    {
        QFETCH(QByteArray, layout);
        QFETCH(QByteArray, variant);
        const Compiled c = compile(layout.constData(), variant.constData());
        QVERIFY(!c.layout.isEmpty());
        // Covers 0x30 to 0x39 (digits) and 0x41 to 0x5a (letters); the seven values between them
        // are skipped.
        for (int code = 0x30; code <= 0x5a; ++code) {
            if (code > 0x39 && code < 0x41)
                continue;
            const QList<quint32> keys = c.layout.keycodesOf(quint8(code));
            QVERIFY2(keys.size() == 1, qPrintable(QStringLiteral("code %1 on %2 keys").arg(code).arg(keys.size())));
        }
        for (quint32 keycode : std::as_const(c.keycodes)) {
            const quint8 code = c.layout.virtualKeyOf(keycode);
            if (code != 0)
                QVERIFY(c.layout.keycodesOf(code).contains(keycode));
        }
    }

    // Codes outside letters, digits and punctuation are on the keys that give their keysym, the keypad
    // digits on the keypad's shifted (NumLock) level.
    void otherCodesByKeysym()
    {
        const Compiled c = compile("fr");
        QCOMPARE(c.layout.keycodesOf(0x74), QList<quint32> {c.keycodes.value("FK05")});
        // The two lookups are not mirror images: virtualKeyOf() gives 0 for KP1 on this same
        // layout, yet keycodesOf() finds the key from 0x61.
        QCOMPARE(c.layout.keycodesOf(0x61), QList<quint32> {c.keycodes.value("KP1")});
        QVERIFY(c.layout.keycodesOf(0x07).isEmpty());
        QVERIFY(KeyboardLayout().keycodesOf(0x41).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestKeyboardLayout)
#include "tst_keyboardlayout.moc"
