#include "GameForm.h"

#include <QTest>

// The game window's placement of its title bar, page frame and page.
class TestGameFormLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void arrangeControls_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("inset");
        QTest::addColumn<QRect>("left");
        QTest::addColumn<QRect>("mid");
        QTest::addColumn<QRect>("right");
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("web");

        // Normal: pieces at y 2, the frame (2, 50) W-4 x H-51, the page W+1 x H-47 at (-2, -2).
        QTest::newRow("designed size") << QSize(1219, 700) << 2 << QRect(2, 2, 550, 50) << QRect(552, 2, 115, 49)
                                       << QRect(667, 2, 550, 50) << QRect(2, 50, 1215, 649) << QRect(-2, -2, 1220, 653);
        // The narrowest window: no middle piece, the right piece over the left one from x 418.
        QTest::newRow("minimum") << QSize(970, 700) << 2 << QRect(2, 2, 550, 50) << QRect(552, 2, 0, 49)
                                 << QRect(418, 2, 550, 50) << QRect(2, 50, 966, 649) << QRect(-2, -2, 971, 653);
        QTest::newRow("exactly two pieces")
            << QSize(1104, 800) << 2 << QRect(2, 2, 550, 50) << QRect(552, 2, 0, 49) << QRect(552, 2, 550, 50)
            << QRect(2, 50, 1100, 749) << QRect(-2, -2, 1105, 753);
        // Maximised on the work area: pieces at y 0, the frame (0, 48) W x H-47, its last row below the
        // window, the page W+5 x H-43.
        QTest::newRow("maximised") << QSize(1280, 994) << 0 << QRect(0, 0, 550, 50) << QRect(550, 0, 180, 49)
                                   << QRect(730, 0, 550, 50) << QRect(0, 48, 1280, 947) << QRect(-2, -2, 1285, 951);
    }

    void arrangeControls()
    {
        QFETCH(QSize, window);
        QFETCH(int, inset);
        const GameLayout layout = TgameWin::ComputeLayout(window, inset, {550, 50}, 49, {550, 50});
        QTEST(layout.TitlebarLeft, "left");
        QTEST(layout.TitlebarMid, "mid");
        QTEST(layout.TitlebarRight, "right");
        QTEST(layout.GameWebFrame, "frame");
        QTEST(layout.GameWeb, "web");
    }
};

QTEST_MAIN(TestGameFormLayout)
#include "tst_gameform_layout.moc"
