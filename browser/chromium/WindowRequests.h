#pragma once

#include "Part.h"

#include <QPointer>
#include <QSize>

class QWidget;
class TShownGate;

// What the page asks of the game window on Chromium: the whole screen for one of its elements (the
// browser grants it at once, its window taking the screen's size, so the window follows) and, by its
// window.close(), to be closed. That close is the window's question: the browser
// would close its page at once, so the page's function asks us instead. While the page has the screen
// the window takes Escape from the browser, which would keep it for a full screen it never leaves. While the
// window is hidden the page's requests for the screen are refused.
class TChromiumWindowRequests : public TChromiumPart
{
    Q_OBJECT
public:
    // `viewport`: the page's size in CSS pixels once the browser has its window's; `runInOurWorld` runs a
    // script in the host's world of the page, out of the page's reach.
    TChromiumWindowRequests(Send send, QWidget *host, std::function<QSize()> viewport,
                            std::function<void(const QString &)> runInOurWorld);

    // The window leaves the full screen first (FullScreenRequested(false)); the page is told on Accept,
    // its handler then reading the size it goes back to. The page's own exitFullscreen() comes here too.
    void Exit();
    void Accept();

    void Attached() override;
    bool PageEvent(const QString &method, const QJsonObject &params) override;

Q_SIGNALS:
    void FullScreenRequested(bool on);
    void CloseRequested();

private:
    void SetFullScreen(bool on);
    void ExitWhenSized();
    // The page's world learns whether the window shows.
    void TellShown();

    QWidget *FHost;
    bool FFullScreen = false;
    std::function<QSize()> FViewport;
    std::function<void(const QString &)> FRunInOurWorld;
    bool FExiting = false;
    int FSizeChecks = 0;
    QString FWord; // the events that tell the page's world, their names the page cannot know
    QPointer<TShownGate> FGate;
};
