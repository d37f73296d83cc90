#include "ShortCut.h"
#include "ShortcutTrigger.h"

#include <QTest>

// Stored boss-key values against the trigger strings the desktop portal is asked for.
class TestShortcutTrigger : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void trigger_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("letter, lower-case keysym") << (scCtrl | scAlt | 'Q') << "CTRL+ALT+q";
        QTest::newRow("every modifier, fixed order") << (scShift | scCtrl | scAlt | 'Z') << "CTRL+ALT+SHIFT+z";
        QTest::newRow("digit") << (scAlt | '1') << "ALT+1";
        QTest::newRow("function key alone") << 0x7b << "F12";
        QTest::newRow("keypad digit") << (scCtrl | 0x65) << "CTRL+KP_5";
        QTest::newRow("named key") << (scShift | 0x20) << "SHIFT+space";
        QTest::newRow("punctuation") << (scCtrl | 0xba) << "CTRL+semicolon";
        QTest::newRow("arrow") << (scAlt | 0x25) << "ALT+Left";
    }

    void trigger()
    {
        QFETCH(int, value);
        QFETCH(QString, trigger);
        QCOMPARE(ShortcutTrigger(value & ~scModifiers, GlobalHotKey::modifiersOf(quint16(value))), trigger);
    }

    void noKey()
    {
        QCOMPARE(ShortcutTrigger(0, GlobalHotKey::ModControl), QString());
        QCOMPARE(ShortcutTrigger(0x100, {}), QString());
        QCOMPARE(ShortcutTrigger(0x07, {}), QString()); // a code without a key
    }
};

QTEST_GUILESS_MAIN(TestShortcutTrigger)
#include "tst_shortcuttrigger.moc"
