#pragma once

#include <QObject>
#include <QPointF>
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

// The frame a frameless window draws none of: edge zones with their cursors, sizing by the edges and
// moving by the title bar (the window system's own loop, started on the first move after the press, as
// started on the press itself its release can be lost; a manual one where the system offers none),
// maximise and restore by a double click, and the fit of the window to its screen's work area.
// The window passes its own mouse events and its title bar's on; the frame belongs to it.
class TFramelessFrame : public QObject
{
    Q_OBJECT
public:
    // `minimum` is the window's designed minimum size, which a smaller work area shrinks.
    TFramelessFrame(QWidget *window, QSize minimum);

    // The edge zone (0 none, 1 top-left, clockwise to 8 left) of the point `pos` of a window of `size`.
    static int ResizeZoneAt(QPoint pos, QSize size);
    static Qt::CursorShape ZoneCursor(int zone);
    static Qt::Edges ZoneEdges(int zone);

    // The window's cursor for `zone`; its ordinary one outside the zones.
    void ShowZoneCursor(int zone);
    void ClearZoneCursor();

    // A press on the window's own surface in `zone`: sizing from the zone's edges, nothing elsewhere.
    void PressEdge(Qt::MouseButton button, int zone, QPointF globalPos);
    // A press on the title bar: moving.
    void PressTitlebar(Qt::MouseButton button, QPointF globalPos);
    void DoubleClickTitlebar();
    bool IsDragging() const { return FDrag != Drag::None; }
    void DragMove(QPointF globalPos);
    void EndDrag();

    // A small screen at a large scale (1280 x 800 at 1.5 leaves about 853 x 513) has less room than the
    // minimum: the minimum shrinks to the work area, so that the window still maximises onto it whole.
    void FitMinimumToWorkArea(const QScreen *screen);
    void FitMinimumToWorkArea();
    // The window manager reports a new state before the size that goes with it: the fit to the work area
    // waits for the size (fitted earlier, a window on its way to maximised would be pushed to the work
    // area while still normal-sized, and the window manager would take that for the size to restore to).
    void StateChanged() { FFitPending = true; }
    // Once per change of state: a window manager that keeps a maximised window a little off the work area
    // (a second monitor, a panel on another screen) is not fought over and over.
    void FitToWorkAreaOnce();

private:
    enum class Drag { None, MovePending, ResizePending, ManualMove, ManualResize };

    QWidget *FWindow;
    QSize FMinimum;
    bool FFitPending = true;
    Drag FDrag = Drag::None;
    Qt::Edges FDragEdges;
    QPointF FDragOrigin;
    QRect FDragGeometry;
};
