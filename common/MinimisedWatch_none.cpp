/*
 * Follows Qt's own state: the window's state events become Changed, and IsMinimised asks the
 * window afresh.
 */
#include "MinimisedWatch.h"

#include <QEvent>
#include <QWidget>

// Stays empty; destroying FFilter needs a complete type.
class TMinimisedWatch::TFilter
{
};

TMinimisedWatch::TMinimisedWatch(QWidget *window)
    : QObject(window)
    , FWindow(window)
{
    window->installEventFilter(this);
}

TMinimisedWatch::~TMinimisedWatch() = default;

bool TMinimisedWatch::IsMinimised() const
{
    return FWindow->isMinimized();
}

bool TMinimisedWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FWindow && event->type() == QEvent::WindowStateChange)
        Q_EMIT Changed();
    return false;
}
