#include "GameNotices.h"

#include "TrayMenu.h"

#include <QEvent>
#include <QLabel>
#include <QWidget>

TGameNotices::TGameNotices(QWidget *game, Tray tray)
    : QObject(game)
    , FGame(game)
    , FTray(std::move(tray))
    , FLine(new QLabel(game))
{
    FLine->setObjectName(QStringLiteral("NoticeLine"));
    FLine->setAlignment(Qt::AlignCenter);
    FLine->setStyleSheet(
        QStringLiteral("QLabel { color: #f4e6c4; background: rgba(20, 12, 6, 210); padding: 0 8px; }"));
    FLine->hide();
    FLineTimer.setSingleShot(true);
    FLineTimer.setInterval(LineMs);
    connect(&FLineTimer, &QTimer::timeout, FLine, &QWidget::hide);
    game->installEventFilter(this);
}

void TGameNotices::Notify(const QString &title, const QString &body)
{
    if (!PlayerNoticesOn())
        return;
    if (FGame->isVisible()) {
        Show({{title, body}});
        return;
    }
    FHeld.append({title, body});
    while (FHeld.size() > Kept)
        FHeld.removeFirst();
}

bool TGameNotices::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FGame && event->type() == QEvent::Show && !FHeld.isEmpty())
        QTimer::singleShot(ReturnMs, this, &TGameNotices::Returned);
    return QObject::eventFilter(watched, event);
}

void TGameNotices::Returned()
{
    // Turned off, or hidden again, meanwhile.
    if (!PlayerNoticesOn())
        FHeld.clear();
    if (FHeld.isEmpty() || !FGame->isVisible())
        return;
    Show(std::exchange(FHeld, {}));
}

void TGameNotices::PlaceLine(const QRect &area)
{
    FLine->setGeometry(area);
    FLine->setText(FLine->fontMetrics().elidedText(FLineText, Qt::ElideRight, area.width() - 16));
}

// Several at once as one message, the newest last: a tray shows one message at a time.
void TGameNotices::Show(const QList<TNotice> &notices)
{
    QString title = notices.constFirst().Title;
    QString text = notices.constFirst().Body;
    if (notices.size() > 1) {
        title = QStringLiteral("游戏通知（%1 条）").arg(notices.size());
        QStringList lines;
        for (const TNotice &notice : notices)
            lines << (notice.Body.isEmpty() ? notice.Title : notice.Title + QStringLiteral("：") + notice.Body);
        text = lines.join(QLatin1Char('\n'));
    }
    if (FTray && FTray(title, text))
        return;
    FLineText = text.isEmpty()
        ? title
        : title + QStringLiteral("：") + QString(text).replace(QLatin1Char('\n'), QStringLiteral("；"));
    FLine->setToolTip(FLineText);
    PlaceLine(FLine->geometry());
    FLine->show();
    FLine->raise();
    FLineTimer.start();
}
