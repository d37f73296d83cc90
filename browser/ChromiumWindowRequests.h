#pragma once

#include "ChromiumPart.h"

// What the page asks of the game window on Chromium: the whole screen for one of its elements (the
// browser grants it at once, its window taking the screen's size, so the window follows) and, by its
// window.close(), to be closed. That close is the window's question, as on our own engine: the browser
// would close its page at once, so the page's function asks us instead.
class TChromiumWindowRequests : public TChromiumPart
{
    Q_OBJECT
public:
    TChromiumWindowRequests(Send send, QObject *parent);

    void Attached() override;
    bool PageEvent(const QString &method, const QJsonObject &params) override;

Q_SIGNALS:
    void FullScreenRequested(bool on);
    void CloseRequested();

private:
    bool FFullScreen = false;
};
