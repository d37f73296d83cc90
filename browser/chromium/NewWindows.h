#pragma once

#include "Part.h"

#include <QUrl>

class QWidget;

// The windows the page opens on Chromium: none is shown. Each is closed as soon as the browser makes it,
// before it shows or runs anything (a javascript: address, an alert that would hold the game's page with
// it). The address goes to whoever asked for it, once, and only where the browser says the page or the
// frame asked from a click (its windowOpen event's gesture): a browser that lets pop-ups through (its
// flags, a policy) hands nothing over for a timer's or a load's window.open.
class TChromiumNewWindows : public TChromiumPart
{
    Q_OBJECT
public:
    using Close = std::function<void(const QString &targetId)>;

    TChromiumNewWindows(Send send, Close close, QWidget *host);

    // The browser made a window of the page's or of one of its frames'.
    void Created(const QString &targetId);

    bool PageEvent(const QString &method, const QJsonObject &params) override;
    bool FrameEvent(const QString &method, const QJsonObject &params, const Send &frame) override;

Q_SIGNALS:
    void Requested(const QUrl &address);

private:
    bool WindowOpen(const QString &method, const QJsonObject &params);

    QWidget *FHost;
    Close FClose;
};
