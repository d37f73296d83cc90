#include "EmbeddedShown.h"

#include "ForeignWindow.h"
#include "MinimisedWatch.h"

#include <QEvent>
#include <QWidget>

TEmbeddedShown::TEmbeddedShown(QWidget *host)
    : QObject(host)
    , FHost(host)
{
    // Hidden with its window, or minimised with it (Qt hides the children of a window it takes for
    // minimised), the host has its hide event; shown again, its show event.
    host->installEventFilter(this);
}

void TEmbeddedShown::SetWindow(quintptr window)
{
    FWindow = window;
    // A window built ahead and not shown yet leaves the browser as it is: told it is hidden, it would first
    // have to come back as the window opens, and the game page's request would wait for that.
    if (FWasShown)
        Tell(!Seen());
}

// Qt takes a minimise request for done at once; a window manager that ignores it (weston) leaves the
// window on screen, where a page told it is hidden would draw nothing and answer nothing. So minimised
// counts once the window manager says so.
bool TEmbeddedShown::Seen() const
{
    const QWidget *top = FHost->window();
    return FHost->isVisible() && top->isVisible() && !(FMinimised && FMinimised->IsMinimised());
}

bool TEmbeddedShown::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FHost && (event->type() == QEvent::Hide || event->type() == QEvent::Show)) {
        FWasShown = FWasShown || event->type() == QEvent::Show;
        if (!FMinimised && FWasShown) {
            FMinimised = new TMinimisedWatch(FHost->window());
            connect(FMinimised, &TMinimisedWatch::Changed, this, [this] { Tell(!Seen()); });
        }
        Tell(!Seen());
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
