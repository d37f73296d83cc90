#pragma once

#include "Part.h"

// The browser's own first document, its blank start page: in a little after the page can be attached to
// (a navigation asked for before may lose to it, and would miss our scripts), and its loading is not the
// loading of the page asked for (a start of the game told as loaded before its address was even asked for).
class TChromiumStartPage : public TChromiumPart
{
public:
    // `started` is called once the start page is in, and says whether a navigation of ours follows: if none
    // does, the rest of the start page's loading is told.
    TChromiumStartPage(Send send, std::function<bool()> started, QObject *parent);

    // The page's session for the frame `frame` is up: the start page, whose address holds `mark`, is
    // looked for.
    void Begin(const QString &frame, const QString &mark);
    bool IsIn() const { return FIn; }
    // Its load events are eaten, up to the first navigation of ours.
    bool PageEvent(const QString &method, const QJsonObject &params) override;

private:
    void Look(int checksLeft);

    std::function<bool()> FStarted;
    QString FFrame;
    QString FMark;
    bool FIn = false;
    bool FOnIt = false;
    int FRound = 0; // a look from a session before is for nothing
};
