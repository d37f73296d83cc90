#pragma once

#include <QRect>

class QWidget;

// A window's full screen: covers the screen it is on, and gives back exactly the state it had before
// (maximised, or its restored place and size).
class TFullScreen
{
public:
    bool isActive() const { return FActive; }
    void enter(QWidget *window);
    void leave(QWidget *window);
    // True once the window manager has given `window` the geometry of the last enter or leave.
    bool hasArrived(const QWidget *window) const;

private:
    bool FActive = false;
    bool FWasMaximized = false;
    QRect FRestored;
};
