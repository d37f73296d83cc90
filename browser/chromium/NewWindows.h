#pragma once

#include "Part.h"

#include <QList>
#include <QUrl>

// The windows the page opens on Chromium: none is shown. Each is closed as soon as the browser makes it,
// before it shows or runs anything (a javascript: address, an alert that would hold the game's page with
// it); its address, which the window names once it starts loading or the page's request named before,
// goes to whoever asked for it, once, and only for a request from a click.
class TChromiumNewWindows : public TChromiumPart
{
    Q_OBJECT
public:
    using Close = std::function<void(const QString &targetId)>;

    TChromiumNewWindows(Send send, Close close, QObject *parent);

    // The browser made a window of the page's, or it names its address.
    void Created(const QString &targetId, const QUrl &address);
    void Changed(const QString &targetId, const QUrl &address);

    bool PageEvent(const QString &method, const QJsonObject &params) override;

Q_SIGNALS:
    void Requested(const QUrl &address);

private:
    void Named(const QUrl &address);

    Close FClose;
    QList<QString> FUnnamed; // closed, their address still to come
    QList<QUrl> FAsked; // asked for by the page, their windows still to come
    QList<QUrl> FNamed; // handed over by their windows' own word, the page's request still to come
};
