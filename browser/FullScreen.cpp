#include "FullScreen.h"

#include "WorkArea.h"

#include <QScreen>
#include <QWidget>

void TFullScreen::enter(QWidget *window)
{
    if (FActive || !window)
        return;
    FActive = true;
    FWasMaximized = window->isMaximized();
    FRestored = FWasMaximized ? window->normalGeometry() : window->geometry();
    window->showFullScreen();
}

void TFullScreen::leave(QWidget *window)
{
    if (!FActive || !window)
        return;
    FActive = false;
    if (FWasMaximized) {
        window->showMaximized();
        return;
    }
    window->showNormal();
    window->setGeometry(FRestored);
}

bool TFullScreen::hasArrived(const QWidget *window) const
{
    const QScreen *screen = window ? window->screen() : nullptr;
    if (!screen)
        return true;
    if (FActive)
        return window->isFullScreen() && window->geometry() == screen->geometry();
    if (window->isFullScreen())
        return false;
    if (FWasMaximized)
        return window->isMaximized() && window->geometry() == WorkAreaOf(screen);
    return window->geometry() == FRestored;
}
