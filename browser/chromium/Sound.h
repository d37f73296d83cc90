#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>

class TDevToolsPipe;

// The page's sound on Chromium, muted the way the browser mutes a tab: all of it, media elements and Web
// Audio alike, and nothing the page can see. Only an extension may set a tab's mute; ours is nothing but
// a worker that does so, loaded over the pipe and driven from here.
class TChromiumSound : public QObject
{
    Q_OBJECT
public:
    TChromiumSound(TDevToolsPipe *pipe, QObject *parent);

    // The browser has started with its profile in `profile`.
    void Start(const QString &profile);
    // The page `target`'s, kept until the worker is there.
    void SetMuted(const QString &target, bool muted);
    void Forget(const QString &target);
    // The browser's target events: the worker coming up or going. True when the event was ours alone.
    bool BrowserEvent(const QString &method, const QJsonObject &params);

private:
    void Apply(const QString &target, int attempt = 0);

    TDevToolsPipe *FPipe;
    QString FWorker; // the worker's target
    QString FSession; // on it
    QHash<QString, bool> FMuted; // by target
};
