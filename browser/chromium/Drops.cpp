#include "Drops.h"

#include "Zoom.h"

#include <QDropEvent>
#include <QJsonArray>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace {

// The protocol's drag operations and key modifiers.
constexpr int OperationCopy = 1;
constexpr int OperationLink = 2;
constexpr int OperationMove = 16;

int Modifiers(Qt::KeyboardModifiers keys)
{
    return (keys & Qt::AltModifier ? 1 : 0) | (keys & Qt::ControlModifier ? 2 : 0) | (keys & Qt::MetaModifier ? 4 : 0)
        | (keys & Qt::ShiftModifier ? 8 : 0);
}

} // namespace

TChromiumDrops::TChromiumDrops(Send send, QWidget *host, TChromiumZoom *zoom)
    : TChromiumPart(std::move(send), host)
    , FHost(host)
    , FZoom(zoom)
{
    host->setAcceptDrops(true);
    host->installEventFilter(this);
}

bool TChromiumDrops::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != FHost)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto *drag = static_cast<QDropEvent *>(event);
        QJsonArray files;
        const QList<QUrl> urls = drag->mimeData()->hasUrls() ? drag->mimeData()->urls() : QList<QUrl>();
        for (const QUrl &url : urls) {
            if (url.isLocalFile())
                files.append(url.toLocalFile());
        }
        FData = {};
        if (!files.isEmpty()) {
            // Copied, whatever the source would rather: a file manager deletes a file it was told was moved.
            // The browser itself offers a page a file drag as a copy always.
            const Qt::DropActions offered = drag->possibleActions();
            const int operations = OperationCopy | (offered & Qt::LinkAction ? OperationLink : 0)
                | (offered & Qt::MoveAction ? OperationMove : 0);
            FData = {{QStringLiteral("items"), QJsonArray()},
                     {QStringLiteral("files"), files},
                     {QStringLiteral("dragOperationsMask"), operations}};
        }
        if (!Tell(QStringLiteral("dragEnter"), drag))
            event->ignore();
        return true;
    }
    case QEvent::DragMove:
        if (!Tell(QStringLiteral("dragOver"), static_cast<QDropEvent *>(event)))
            event->ignore();
        return true;
    case QEvent::Drop:
        Tell(QStringLiteral("drop"), static_cast<QDropEvent *>(event));
        FData = {};
        return true;
    case QEvent::DragLeave:
        // The protocol's dragCancel ends only a drag the page began, and it has no leave: a move off the page
        // gives it its dragleave, as when the drag leaves it in a browser of its own.
        if (!FData.isEmpty())
            Command(QStringLiteral("Input.dispatchDragEvent"),
                    {{QStringLiteral("type"), QStringLiteral("dragOver")},
                     {QStringLiteral("x"), -1},
                     {QStringLiteral("y"), -1},
                     {QStringLiteral("data"), FData}});
        FData = {};
        return true;
    default:
        return false;
    }
}

bool TChromiumDrops::Tell(const QString &type, QDropEvent *event)
{
    if (FData.isEmpty())
        return false;
    // The page's CSS pixels: the host's over the page's zoom (the browser's device pixel ratio is the host's).
    const QPointF at = event->position() / FZoom->Factor();
    Command(QStringLiteral("Input.dispatchDragEvent"),
            {{QStringLiteral("type"), type},
             {QStringLiteral("x"), at.x()},
             {QStringLiteral("y"), at.y()},
             {QStringLiteral("data"), FData},
             {QStringLiteral("modifiers"), Modifiers(event->modifiers())}});
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}
