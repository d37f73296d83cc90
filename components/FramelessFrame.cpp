/*
 * Moves, sizes and maximises a frameless window from the mouse positions its owner hands in. A
 * press only records the edges, the starting point and the starting geometry; the first DragMove
 * offers the drag to the window system and, if refused, carries it out by hand until EndDrag.
 * Apart from the drags, it keeps the window's minimum size within the work area and fits the
 * window to that area once per change of state.
 */
#include "FramelessFrame.h"

#include "Mywinex.h"
#include "WorkArea.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>

TFramelessFrame::TFramelessFrame(QWidget *window, QSize minimum)
    : QObject(window)
    , FWindow(window)
    , FMinimum(minimum)
{
}

// Both ends of a band count, and points beyond the window's edge belong to it. In a 100 x 80
// window, (3, 40) is in the left band and in midY (7 to 73), giving 8; (97, 78) is past 94 and 74,
// giving 5. Where bands overlap in a tiny window, the earlier test wins.
int TFramelessFrame::ResizeZoneAt(QPoint pos, QSize size)
{
    const int x = pos.x();
    const int y = pos.y();
    const int w = size.width();
    const int h = size.height();
    const bool left = x <= 6;
    const bool right = x >= w - 6;
    const bool midX = x >= 7 && x <= w - 7;
    const bool top = y <= 6;
    const bool bottom = y >= h - 6;
    const bool midY = y >= 7 && y <= h - 7;
    if (left && top)
        return 1;
    if (midX && top)
        return 2;
    if (right && top)
        return 3;
    if (right && midY)
        return 4;
    if (right && bottom)
        return 5;
    if (midX && bottom)
        return 6;
    if (left && bottom)
        return 7;
    if (left && midY)
        return 8;
    return 0;
}

Qt::CursorShape TFramelessFrame::ZoneCursor(int zone)
{
    switch (zone) {
    case 1:
    case 5:
        return Qt::SizeFDiagCursor;
    case 2:
    case 6:
        return Qt::SizeVerCursor;
    case 3:
    case 7:
        return Qt::SizeBDiagCursor;
    case 4:
    case 8:
        return Qt::SizeHorCursor;
    default:
        return Qt::ArrowCursor;
    }
}

Qt::Edges TFramelessFrame::ZoneEdges(int zone)
{
    switch (zone) {
    case 1:
        return Qt::TopEdge | Qt::LeftEdge;
    case 2:
        return Qt::TopEdge;
    case 3:
        return Qt::TopEdge | Qt::RightEdge;
    case 4:
        return Qt::RightEdge;
    case 5:
        return Qt::BottomEdge | Qt::RightEdge;
    case 6:
        return Qt::BottomEdge;
    case 7:
        return Qt::BottomEdge | Qt::LeftEdge;
    case 8:
        return Qt::LeftEdge;
    default:
        return {};
    }
}

void TFramelessFrame::ShowZoneCursor(int zone)
{
    // Unset instead of set to an arrow, so that the window goes back to the cursor it would
    // otherwise inherit.
    if (zone == 0)
        FWindow->unsetCursor();
    else
        FWindow->setCursor(ZoneCursor(zone));
}

void TFramelessFrame::ClearZoneCursor()
{
    FWindow->unsetCursor();
}

void TFramelessFrame::PressEdge(Qt::MouseButton button, int zone, QPointF globalPos)
{
    if (button != Qt::LeftButton)
        return;
    // Comes before the zone test, so that a left press outside the zones also drops a drag whose
    // release never arrived.
    EndDrag();
    if (zone < 1 || zone > 8)
        return;
    FDrag = Drag::ResizePending;
    FDragEdges = ZoneEdges(zone);
    FDragOrigin = globalPos;
    FDragGeometry = FWindow->geometry();
}

void TFramelessFrame::PressTitlebar(Qt::MouseButton button, QPointF globalPos)
{
    if (button != Qt::LeftButton)
        return;
    EndDrag();
    FDrag = Drag::MovePending;
    FDragOrigin = globalPos;
    FDragGeometry = FWindow->geometry();
}

void TFramelessFrame::DoubleClickTitlebar()
{
    // The first press of the double click left a move pending; without this the next mouse move
    // would start dragging the window just toggled.
    EndDrag();
    ToggleMaximize(FWindow);
}

void TFramelessFrame::DragMove(QPointF globalPos)
{
    QWindow *handle = FWindow->windowHandle();
    switch (FDrag) {
    case Drag::None:
        return;
    case Drag::MovePending:
        // Once the system takes over, the state is None and the rest of this call does nothing. If
        // it refuses, or there is no native window yet, the state turns manual and this same call
        // already moves the window.
        FDrag = (handle && handle->startSystemMove()) ? Drag::None : Drag::ManualMove;
        break;
    case Drag::ResizePending:
        FDrag = (handle && handle->startSystemResize(FDragEdges)) ? Drag::None : Drag::ManualResize;
        break;
    case Drag::ManualMove:
    case Drag::ManualResize:
        break;
    }
    // Measured from the press and not from the last move, so rounding does not add up and a window
    // held at its minimum size picks up the mouse again at the right place.
    const QPoint delta = (globalPos - FDragOrigin).toPoint();
    if (FDrag == Drag::ManualMove && !FWindow->isMaximized()) {
        FWindow->move(FDragGeometry.topLeft() + delta);
    } else if (FDrag == Drag::ManualResize) {
        QRect g = FDragGeometry;
        // The opposite edge stays put while the dragged one stops at the minimum size. QRect's
        // right is left + width - 1: with left 100, right 499 and a minimum width of 300, a drag
        // of 150 asks for left 250 but gets 499 - 300 + 1 = 200, a width of 300.
        if (FDragEdges & Qt::LeftEdge)
            g.setLeft(qMin(g.left() + delta.x(), g.right() - FWindow->minimumWidth() + 1));
        if (FDragEdges & Qt::RightEdge)
            g.setRight(qMax(g.right() + delta.x(), g.left() + FWindow->minimumWidth() - 1));
        if (FDragEdges & Qt::TopEdge)
            g.setTop(qMin(g.top() + delta.y(), g.bottom() - FWindow->minimumHeight() + 1));
        if (FDragEdges & Qt::BottomEdge)
            g.setBottom(qMax(g.bottom() + delta.y(), g.top() + FWindow->minimumHeight() - 1));
        FWindow->setGeometry(g);
    }
}

void TFramelessFrame::EndDrag()
{
    FDrag = Drag::None;
}

void TFramelessFrame::FitMinimumToWorkArea()
{
    FitMinimumToWorkArea(FWindow->screen());
}

// Works from the designed minimum, which is never altered, so a window that comes back to a
// roomier screen regains it. For 900 x 600, an area of 853 x 513 gives 853 x 513, and one of 1920
// x 1040 gives 900 x 600 again.
void TFramelessFrame::FitMinimumToWorkArea(const QScreen *screen)
{
    if (!screen)
        return;
    const QSize area = WorkAreaOf(screen).size();
    const QSize minimum(qMin(FMinimum.width(), area.width()), qMin(FMinimum.height(), area.height()));
    if (FWindow->minimumSize() != minimum)
        FWindow->setMinimumSize(minimum);
}

// The flag starts out set, so the first call fits the window even if no change of state was
// reported.
void TFramelessFrame::FitToWorkAreaOnce()
{
    if (!FFitPending)
        return;
    FitToWorkArea(FWindow);
    FFitPending = false; // the fit's own change of state does not ask for another
}
