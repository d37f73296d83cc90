#include "GameForm.h"

#include <QTest>

// The game window's placement of its title bar, page frame and page, and its edge zones.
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

    // Every boundary of the bands: 7 pixels (0..6) on the left and top, 6 (W-6..W-1, H-6..H-1) on the
    // right and bottom; corners where two bands meet.
    void zones_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<int>("zone");
        const QSize s(1219, 700);
        const int w = s.width();
        const int h = s.height();
        struct Row
        {
            const char *name;
            QPoint pos;
            int zone;
        };
        const Row rows[] = {
            {"top-left origin", {0, 0}, 1},
            {"top-left x 6", {6, 0}, 1},
            {"top-left y 6", {0, 6}, 1},
            {"top-left 6,6", {6, 6}, 1},
            {"top from x 7", {7, 0}, 2},
            {"top row 6", {100, 6}, 2},
            {"top up to W-7", {w - 7, 1}, 2},
            {"top-right from W-6", {w - 6, 0}, 3},
            {"top-right W-1,6", {w - 1, 6}, 3},
            {"right from y 7", {w - 1, 7}, 4},
            {"right W-6", {w - 6, 300}, 4},
            {"right up to H-7", {w - 2, h - 7}, 4},
            {"bottom-right from H-6", {w - 1, h - 6}, 5},
            {"bottom-right W-6,H-1", {w - 6, h - 1}, 5},
            {"bottom up to W-7", {w - 7, h - 1}, 6},
            {"bottom row H-6", {500, h - 6}, 6},
            {"bottom from x 7", {7, h - 1}, 6},
            {"bottom-left x 6", {6, h - 1}, 7},
            {"bottom-left 0,H-6", {0, h - 6}, 7},
            {"left up to H-7", {0, h - 7}, 8},
            {"left from y 7", {6, 7}, 8},
            {"inside x 7", {7, 7}, 0},
            {"inside W-7", {w - 7, 300}, 0},
            {"inside H-7", {300, h - 7}, 0},
            {"centre", {600, 350}, 0},
        };
        for (const Row &row : rows)
            QTest::newRow(row.name) << s << row.pos << row.zone;
        QTest::newRow("minimum size right edge") << QSize(970, 700) << QPoint(964, 350) << 4;
        QTest::newRow("minimum size not yet right") << QSize(970, 700) << QPoint(963, 350) << 0;
    }

    void zones()
    {
        QFETCH(QSize, window);
        QFETCH(QPoint, pos);
        QTEST(TgameWin::ResizeZoneAt(pos, window), "zone");
    }

    void zoneCursorsAndEdges_data()
    {
        QTest::addColumn<int>("zone");
        QTest::addColumn<Qt::CursorShape>("cursor");
        QTest::addColumn<Qt::Edges>("edges");
        QTest::newRow("none") << 0 << Qt::ArrowCursor << Qt::Edges();
        QTest::newRow("top-left") << 1 << Qt::SizeFDiagCursor << (Qt::TopEdge | Qt::LeftEdge);
        QTest::newRow("top") << 2 << Qt::SizeVerCursor << Qt::Edges(Qt::TopEdge);
        QTest::newRow("top-right") << 3 << Qt::SizeBDiagCursor << (Qt::TopEdge | Qt::RightEdge);
        QTest::newRow("right") << 4 << Qt::SizeHorCursor << Qt::Edges(Qt::RightEdge);
        QTest::newRow("bottom-right") << 5 << Qt::SizeFDiagCursor << (Qt::BottomEdge | Qt::RightEdge);
        QTest::newRow("bottom") << 6 << Qt::SizeVerCursor << Qt::Edges(Qt::BottomEdge);
        QTest::newRow("bottom-left") << 7 << Qt::SizeBDiagCursor << (Qt::BottomEdge | Qt::LeftEdge);
        QTest::newRow("left") << 8 << Qt::SizeHorCursor << Qt::Edges(Qt::LeftEdge);
    }

    void zoneCursorsAndEdges()
    {
        QFETCH(int, zone);
        QTEST(TgameWin::ZoneCursor(zone), "cursor");
        QTEST(TgameWin::ZoneEdges(zone), "edges");
    }
};

QTEST_MAIN(TestGameFormLayout)
#include "tst_gameform_layout.moc"
