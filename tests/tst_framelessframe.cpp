/*
 * Checks a frameless window's frame in three steps: from a point to a zone number, from a zone to
 * its cursor and edges, and from a press and pointer moves to a new geometry. Zones run clockwise
 * from 1 at the top-left corner to 8 on the left edge, with 0 for none. Each test takes its rows
 * from the matching _data function. The drag test works on a real QWidget and has to press before
 * it moves and end the drag before it checks that further moves are ignored.
 */
#include "FramelessFrame.h"

#include <QTest>
#include <QWidget>

// The frame of a frameless window: its edge zones, and sizing and moving where the window system has no
// loop of its own (a window without a native one here), held to the window's minimum.
class TestFramelessFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
        // With this size the right band starts at x 1213 and the bottom band at y 694. The rows
        // come in pairs around such limits: 1213,0 is still the corner, zone 3, while 1212,1 is
        // the top, zone 2.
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
        // The right band follows the width: 970 - 6 = 964 is its first column, so 963 is already
        // inside. At y 350 neither the top nor the bottom band interferes.
        QTest::newRow("minimum size right edge") << QSize(970, 700) << QPoint(964, 350) << 4;
        QTest::newRow("minimum size not yet right") << QSize(970, 700) << QPoint(963, 350) << 0;
    }

    void zones()
    {
        QFETCH(QSize, window);
        QFETCH(QPoint, pos);
        // QTEST compares with the named column of the current row, so the expected zone needs no
        // QFETCH.
        QTEST(TFramelessFrame::ResizeZoneAt(pos, window), "zone");
    }

    void zoneCursorsAndEdges_data()
    {
        QTest::addColumn<int>("zone");
        QTest::addColumn<Qt::CursorShape>("cursor");
        QTest::addColumn<Qt::Edges>("edges");
        QTest::newRow("none") << 0 << Qt::ArrowCursor << Qt::Edges();
        // Opposite corners share a cursor: 1 and 5 one diagonal, 3 and 7 the other. Joining two
        // edges already gives Qt::Edges, while a single edge must be wrapped, since a row's values
        // have to match the column types exactly.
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
        QTEST(TFramelessFrame::ZoneCursor(zone), "cursor");
        QTEST(TFramelessFrame::ZoneEdges(zone), "edges");
    }

    // A 500 x 400 window at (100, 100) with a minimum of 300 x 200; zone -1 is a press on the title bar.
    // The pointer goes somewhere first: the drag follows the press, not the previous move.
    void manualDrag_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<int>("zone");
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<QRect>("geometry");
        const auto left = Qt::LeftButton;
        QTest::newRow("move") << left << -1 << QPoint(30, -20) << QRect(130, 80, 500, 400);
        QTest::newRow("right edge") << left << 4 << QPoint(50, 30) << QRect(100, 100, 550, 400);
        // Only the vertical part counts here: the top goes from 100 to 50 and the height from 400
        // to 450, while the 10 pixels sideways are ignored.
        QTest::newRow("top edge") << left << 2 << QPoint(10, -50) << QRect(100, 50, 500, 450);
        QTest::newRow("left edge") << left << 8 << QPoint(50, 0) << QRect(150, 100, 450, 400);
        // The width would be 500 - 400 = 100 and is held at 300. The right side stays at 100 + 500
        // = 600, so x stops at 300 instead of following the pointer to 500.
        QTest::newRow("left edge at the minimum") << left << 8 << QPoint(400, 0) << QRect(300, 100, 300, 400);
        // Both axes stop at once: the right side stays at 600 and the bottom at 500, which puts
        // the corner at 300,300.
        QTest::newRow("top-left at the minimum") << left << 1 << QPoint(400, 400) << QRect(300, 300, 300, 200);
        // Here the top-left corner is the fixed one, so reaching the minimum changes the size and
        // leaves the position alone.
        QTest::newRow("bottom-right at the minimum") << left << 5 << QPoint(-400, -400) << QRect(100, 100, 300, 200);
        QTest::newRow("bottom-left") << left << 7 << QPoint(-20, 20) << QRect(80, 100, 520, 420);
        // This row and the right button rows expect the starting geometry, because such a press
        // must not begin a drag.
        QTest::newRow("inside the zones") << left << 0 << QPoint(50, 50) << QRect(100, 100, 500, 400);
        QTest::newRow("right button on an edge") << Qt::RightButton << 4 << QPoint(50, 0) << QRect(100, 100, 500, 400);
        QTest::newRow("right button on the title bar")
            << Qt::RightButton << -1 << QPoint(50, 0) << QRect(100, 100, 500, 400);
    }

    void manualDrag()
    {
        QFETCH(Qt::MouseButton, button);
        QFETCH(int, zone);
        QFETCH(QPoint, delta);
        // The window is never shown, so no window manager can adjust the geometry being compared.
        QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
        window.setMinimumSize(300, 200);
        window.setGeometry(100, 100, 500, 400);
        // The frame is given the same 300 x 200 as the widget's own minimum; keep the two equal,
        // since the rows at the minimum count on that size.
        TFramelessFrame frame(&window, {300, 200});
        // The zone is passed in rather than worked out from the point, so one origin serves all
        // rows even though it lies on no edge. The expected results depend only on the distance
        // from it.
        const QPointF origin(400, 120);
        if (zone < 0)
            frame.PressTitlebar(button, origin);
        else
            frame.PressEdge(button, zone, origin);
        // In the "move" row, adding this step to the next one would end at 137,89 instead of the
        // expected 130,80.
        frame.DragMove(origin + QPointF(7, 9));
        frame.DragMove(origin + delta);
        QTEST(window.geometry(), "geometry");
        // Released, the pointer no longer drags.
        frame.EndDrag();
        QVERIFY(!frame.IsDragging());
        // A drag still running would show here: the "move" row would end at 170,120 instead of
        // staying at 130,80.
        frame.DragMove(origin + delta + QPointF(40, 40));
        QTEST(window.geometry(), "geometry");
    }
};

QTEST_MAIN(TestFramelessFrame)
#include "tst_framelessframe.moc"
