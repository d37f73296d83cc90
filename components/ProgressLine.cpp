/*
 * setPercent() picks the mode and starts or stops the 40 ms timer; each tick advances FPhase, from
 * which paintEvent() places the running piece.
 */
#include "ProgressLine.h"

#include <QPainter>
#include <QTimerEvent>

static const QColor Gold(0xe8, 0xb8, 0x4a);

TProgressLine::TProgressLine(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

void TProgressLine::setPercent(int percent)
{
    FPercent = qBound(-1, percent, 100);
    // Repeated calls with an unknown amount keep the one timer already running.
    if (FPercent < 0 && FTimer == 0)
        FTimer = startTimer(40);
    else if (FPercent >= 0 && FTimer != 0) {
        killTimer(FTimer);
        FTimer = 0;
    }
    show();
    raise();
    update();
}

void TProgressLine::done()
{
    if (FTimer != 0) {
        killTimer(FTimer);
        FTimer = 0;
    }
    hide();
}

void TProgressLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (FPercent >= 0) {
        painter.fillRect(QRect(0, 0, width() * FPercent / 100, height()), Gold);
        return;
    }
    const int piece = qMax(40, width() / 6);
    // At width 600 the piece is 100 wide: x goes from -100, just off the left edge, up to 599,
    // then wraps.
    const int x = FPhase % (width() + piece) - piece;
    painter.fillRect(QRect(x, 0, piece, height()), Gold);
}

void TProgressLine::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != FTimer)
        return;
    // Width 600 steps by 10, so one pass takes 70 ticks.
    FPhase += qMax(4, width() / 60);
    update();
}
