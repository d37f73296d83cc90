#include "FullScreen.h"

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
