#pragma once

#include "Part.h"

#include <QSet>

class TDevToolsPipe;

// The page's frames of other sites (its ads, its widgets), which the browser runs in processes of their
// own, each with a DevTools session of its own. The browser holds each new one until the host's parts have
// put their scripts and handlers in it, so that a frame's dialogs and keys are handled as the page's.
class TChromiumFrames : public TChromiumPart
{
    Q_OBJECT
public:
    // `parts`: the host's other parts, told of each frame and of its events.
    TChromiumFrames(Send send, TDevToolsPipe *pipe, QList<TChromiumPart *> parts, QObject *parent);

    bool Has(const QString &session) const { return FSessions.contains(session); }
    void SessionEvent(const QString &session, const QString &method, const QJsonObject &params);

    void Attached() override;
    bool PageEvent(const QString &method, const QJsonObject &params) override;

private:
    bool TargetEvent(const QString &method, const QJsonObject &params);
    Send SessionSend(const QString &session) const;

    TDevToolsPipe *FPipe;
    QList<TChromiumPart *> FParts;
    QSet<QString> FSessions;
};
