/*
 * Feeds combinations of three session values to ChooseQtPlatform and checks the platform name it
 * returns and whether a notice comes with it. Qt Test runs choice() once for each row of
 * choice_data(), pairing the two by the _data suffix.
 */
#include "QtPlatform.h"

#include <QTest>

// Which window system the program asks Qt for, from the session's variables.
class TestQtPlatform : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void choice_data()
    {
        // Each row streams its values in this column order; an empty expected platform means Qt's
        // own choice stands.
        QTest::addColumn<QByteArray>("wayland");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("forced");
        QTest::addColumn<QByteArray>("platform");
        QTest::addColumn<bool>("notice");
        QTest::newRow("X11 session: Qt's choice")
            << QByteArray() << QByteArray(":0") << QByteArray() << QByteArray() << false;
        QTest::newRow("Wayland with XWayland: xcb")
            << QByteArray("wayland-0") << QByteArray(":0") << QByteArray() << QByteArray("xcb") << false;
        QTest::newRow("Wayland forced with XWayland at hand: xcb, said")
            << QByteArray("wayland-0") << QByteArray(":0") << QByteArray("wayland") << QByteArray("xcb") << true;
        // The -egl variant must count as Wayland too: an exact match on "wayland" would give no
        // notice here.
        QTest::newRow("Wayland forced, no XWayland: Qt's choice, said")
            << QByteArray("wayland-0") << QByteArray() << QByteArray("wayland-egl") << QByteArray() << true;
        // Without the forced value these inputs give xcb, as in the second row.
        QTest::newRow("X11 forced in a Wayland session: left")
            << QByteArray("wayland-0") << QByteArray(":0") << QByteArray("xcb") << QByteArray() << false;
        QTest::newRow("offscreen forced: left")
            << QByteArray("wayland-0") << QByteArray() << QByteArray("offscreen") << QByteArray() << false;
        QTest::newRow("Wayland without XWayland: Qt's choice, said")
            << QByteArray("wayland-0") << QByteArray() << QByteArray() << QByteArray() << true;
        QTest::newRow("no display at all") << QByteArray() << QByteArray() << QByteArray() << QByteArray() << false;
    }

    void choice()
    {
        QFETCH(QByteArray, wayland);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, forced);
        QFETCH(QByteArray, platform);
        QFETCH(bool, notice);
        const QtPlatformChoice choice = ChooseQtPlatform(wayland, display, forced);
        QCOMPARE(choice.platform, platform);
        // Only the notice's presence is checked, so its wording can change freely.
        QCOMPARE(choice.notice != nullptr, notice);
    }
};

QTEST_GUILESS_MAIN(TestQtPlatform)
#include "tst_qtplatform.moc"
