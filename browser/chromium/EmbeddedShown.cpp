#include "EmbeddedShown.h"

#include "ForeignWindow.h"

#include <QEvent>
#include <QWidget>

TEmbeddedShown::TEmbeddedShown(QWidget *host)
    : QObject(host)
    , FHost(host)
{
    // Hidden with its window, or minimised with it (Qt hides the children of a minimised window), the host
    // has its hide event; shown again, its show event.
    host->installEventFilter(this);
}

void TEmbeddedShown::SetWindow(quintptr window)
{
    FWindow = window;
    // A window built ahead and not shown yet leaves the browser as it is: told it is hidden, it would first
    // have to come back as the window opens, and the game page's request would wait for that.
    if (FWasShown)
        Tell(!FHost->isVisible() || FHost->window()->isMinimized());
}

bool TEmbeddedShown::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FHost && (event->type() == QEvent::Hide || event->type() == QEvent::Show)) {
        FWasShown = FWasShown || event->type() == QEvent::Show;
        Tell(event->type() == QEvent::Hide);
    }
    return false;
}

void TEmbeddedShown::Tell(bool hidden)
{
    if (!FWindow || hidden == FHidden)
        return;
    FHidden = hidden;
    ForeignWindow::SetHidden(FWindow, hidden);
}
