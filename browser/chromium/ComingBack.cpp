#include "ComingBack.h"

#include <QEvent>
#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QRadialGradient>
#include <QWidget>

TComingBack::TComingBack(QWidget *host)
    : QObject(host)
    , FHost(host)
{
    host->installEventFilter(this);
}

void TComingBack::Show()
{
    FShown = true;
    FHost->update();
}

void TComingBack::ShowUnavailable()
{
    FForGood = true;
    Show();
}

void TComingBack::Hide()
{
    if (FForGood || !std::exchange(FShown, false))
        return;
    FHost->update();
}

bool TComingBack::eventFilter(QObject *watched, QEvent *event)
{
    if (FShown && watched == FHost && event->type() == QEvent::Paint) {
        Paint();
        return true;
    }
    return false;
}

// The offline page's colours and emblem, with the line the player needs.
void TComingBack::Paint()
{
    QPainter painter(FHost);
    const QRectF area = FHost->rect();
    QRadialGradient glow(QPointF(area.width() / 2, area.height() * 0.3), qMax(area.width(), area.height()) * 0.75);
    glow.setColorAt(0, QColor(0x3a, 0x26, 0x12));
    glow.setColorAt(0.55, QColor(0x1a, 0x12, 0x0b));
    glow.setColorAt(1, QColor(0x0e, 0x09, 0x06));
    painter.fillRect(area, glow);

    const QSize emblem(64, 64);
    const QPointF centre = area.center();
    const QPixmap picture = QIcon(QStringLiteral(":/ICON/MAINICON")).pixmap(emblem, FHost->devicePixelRatioF());
    painter.setOpacity(0.9);
    painter.drawPixmap(QPointF(centre.x() - emblem.width() / 2.0, centre.y() - 70), picture);
    painter.setOpacity(1);

    QFont title = FHost->font();
    title.setPixelSize(20);
    title.setBold(true);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    painter.setFont(title);
    painter.setPen(QColor(0xf2, 0xd2, 0x8a));
    painter.drawText(QRectF(0, centre.y() + 6, area.width(), 30), Qt::AlignHCenter | Qt::AlignTop,
                     FForGood ? QStringLiteral("此桌面无法显示游戏页面") : QStringLiteral("正在恢复游戏页面"));
    QFont line = FHost->font();
    line.setPixelSize(15);
    painter.setFont(line);
    painter.setPen(QColor(0xb8, 0x97, 0x6a));
    painter.drawText(QRectF(0, centre.y() + 40, area.width(), 24), Qt::AlignHCenter | Qt::AlignTop,
                     FForGood ? QStringLiteral("需要 XWayland（软件包 xwayland）或 X11 会话")
                              : QStringLiteral("请稍候…"));
}
