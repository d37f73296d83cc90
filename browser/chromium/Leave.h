#pragma once

#include "Part.h"

class QWidget;

// The page's question before it is left (beforeunload), asked by us alone. The browser's own dialog
// opens at the same time as the event, so it is answered at once with "stay", before it is drawn where it
// can be helped; ours asks, and "leave" makes the same departure again with the page's handlers kept
// out. A departure not known (a page's own that the browser did not announce) keeps the browser's dialog,
// answered by ours as before.
class TChromiumLeave : public TChromiumPart
{
    Q_OBJECT
public:
    TChromiumLeave(Send send, QWidget *host);

    // A command that takes the page away: the host's load or reload.
    void Departing(const QString &method, const QJsonObject &params);

    void Attached() override;
    bool PageEvent(const QString &method, const QJsonObject &params) override;

private:
    void Ask(const QString &method, const QJsonObject &params);
    void Leave(const QString &method, const QJsonObject &params);

    QWidget *FHost;
    QString FWord; // the event that keeps the page's handlers out, its name the page cannot know
    QString FMainFrame;
    QString FDepartureMethod;
    QJsonObject FDepartureParams;
    bool FAnswered = false; // the browser's dialog closes on our answer
};
