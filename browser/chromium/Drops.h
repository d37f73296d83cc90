#pragma once

#include "Part.h"

#include <QJsonObject>

class QDropEvent;
class QWidget;
class TChromiumZoom;

// Files dragged from another program (a file manager) onto the page. The drag reaches our top-level window,
// never the browser's inside it: the desktop's drag and drop looks for top-level windows only, and the
// browser takes no drop another window hands on to it (XdndProxy), for it reads the messages as meant for
// that window. So the host takes the drag and hands it to the page at the same place, as the browser would
// have: each move, the leaving and the drop, with the files.
class TChromiumDrops : public TChromiumPart
{
    Q_OBJECT
public:
    TChromiumDrops(Send send, QWidget *host, TChromiumZoom *zoom);

    bool PageEvent(const QString &, const QJsonObject &) override { return false; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // True when the drag carries files, which the page is then told of as `type` at its place.
    bool Tell(const QString &type, QDropEvent *event);

    QWidget *FHost;
    TChromiumZoom *FZoom;
    QJsonObject FData; // the files of the drag under way
};
