#include "ShortCut.h"
#include "VirtualKeys.h"

#include <QTest>

// The shortcut value and its stored text.
class TestShortCut : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTripsEveryCode()
    {
        const quint16 modifierSets[]
            = {0, scShift, scCtrl, scAlt, scShift | scCtrl, scShift | scAlt, scCtrl | scAlt, scShift | scCtrl | scAlt};
        for (int code = 0x08; code <= 0xff; ++code) {
            const QString name = VirtualKeyName(quint8(code));
            const bool keypadDigit = code >= 0x60 && code <= 0x69;
            const quint16 readBack = keypadDigit ? quint16(0x30 + code - 0x60) : quint16(code);
            for (quint16 modifiers : modifierSets) {
                const quint16 value = modifiers | code;
                const QString text = ShortCutToText(value);
                const QByteArray where = QByteArray::number(value, 16) + " " + text.toUtf8();
                if (name.isEmpty()) {
                    QVERIFY2(text.isEmpty(), where);
                    continue;
                }
                QCOMPARE(text, ShortCutModifierText(modifiers) + name);
                QVERIFY2(TextToShortCut(text) == (modifiers | readBack), where);
                QVERIFY2(TextToShortCut(text.toLower()) == (modifiers | readBack), where);
            }
        }
    }

    void format_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << QString();
        QTest::newRow("Shift+F12") << (scShift | 0x7b) << QStringLiteral("Shift+F12");
        QTest::newRow("Ctrl+Alt+Q") << (scCtrl | scAlt | 0x51) << QStringLiteral("Ctrl+Alt+Q");
        QTest::newRow("all modifiers") << (scShift | scCtrl | scAlt | 0x41) << QStringLiteral("Shift+Ctrl+Alt+A");
        QTest::newRow("keypad 5") << (scCtrl | 0x65) << QStringLiteral("Ctrl+5");
        QTest::newRow("keypad *") << (scAlt | 0x6a) << QStringLiteral("Alt+Num *");
        QTest::newRow("F24") << 0x87 << QStringLiteral("F24");
        QTest::newRow("backslash") << (scCtrl | 0xdc) << QStringLiteral("Ctrl+\\");
        QTest::newRow("table keys") << (scCtrl | 0x08) << QStringLiteral("Ctrl+BkSp");
        QTest::newRow("no key: no modifiers") << (scCtrl | scAlt | 0x07) << QString();
        QTest::newRow("unassigned code") << (scCtrl | 0xff) << QString();
    }
    void format()
    {
        QFETCH(int, value);
        QFETCH(QString, text);
        QCOMPARE(ShortCutToText(quint16(value)), text);
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("lower case") << QStringLiteral("ctrl+alt+q") << (scCtrl | scAlt | 0x51);
        QTest::newRow("other order") << QStringLiteral("Alt+Ctrl+Q") << (scCtrl | scAlt | 0x51);
        QTest::newRow("mixed case") << QStringLiteral("sHiFt+f12") << (scShift | 0x7b);
        QTest::newRow("caret") << QStringLiteral("^Q") << (scCtrl | 0x51);
        QTest::newRow("caret and Alt") << QStringLiteral("Alt+^q") << (scCtrl | scAlt | 0x51);
        QTest::newRow("repeated") << QStringLiteral("Ctrl+^Ctrl+Shift+Shift+Q") << (scShift | scCtrl | 0x51);
        QTest::newRow("keypad digit as top row") << QStringLiteral("Ctrl+5") << (scCtrl | 0x35);
        QTest::newRow("name with plus") << QStringLiteral("Ctrl+Num +") << (scCtrl | 0x6b);
        QTest::newRow("modifier key") << QStringLiteral("Ctrl+Ctrl") << (scCtrl | 0x11);
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("modifiers only") << QStringLiteral("Ctrl+Alt+") << 0;
        QTest::newRow("unknown key drops modifiers") << QStringLiteral("Ctrl+Alt+Nonsense") << 0;
        QTest::newRow("key first") << QStringLiteral("Q+Ctrl") << 0;
        QTest::newRow("spaces") << QStringLiteral("Ctrl + Q") << 0;
        QTest::newRow("leading space") << QStringLiteral(" Ctrl+Q") << 0;
        QTest::newRow("plus alone") << QStringLiteral("Ctrl++") << 0;
        QTest::newRow("Windows word") << QStringLiteral("Win+Q") << 0;
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(TextToShortCut(text), quint16(value));
    }

    // Every code with a name has a keysym to grab, and the keys of the edit field map to their codes.
    void keyMappings()
    {
        for (int code = 0x08; code <= 0xff; ++code) {
            if (!VirtualKeyName(quint8(code)).isEmpty())
                QVERIFY2(VirtualKeyToKeysym(quint8(code)) != 0, QByteArray::number(code, 16));
        }
        QCOMPARE(VirtualKeyFromQtKey(Qt::Key_Q, Qt::NoModifier), quint8(0x51));
        QCOMPARE(VirtualKeyFromQtKey(Qt::Key_5, Qt::KeypadModifier), quint8(0x65));
        QCOMPARE(VirtualKeyFromQtKey(Qt::Key_Home, Qt::KeypadModifier), quint8(0x24));
        QCOMPARE(VirtualKeyFromQtKey(Qt::Key_Exclam, Qt::ShiftModifier), quint8(0x31));
        QCOMPARE(VirtualKeyFromQtKey(Qt::Key_Backtab, Qt::ShiftModifier), quint8(0x09));
        QCOMPARE(VirtualKeyFromQtKey(Qt::Key_F24, Qt::NoModifier), quint8(0x87));
        QCOMPARE(VirtualKeyFromQtKey(Qt::Key_unknown, Qt::NoModifier), quint8(0));
    }
};

QTEST_GUILESS_MAIN(TestShortCut)
#include "tst_shortcut.moc"
