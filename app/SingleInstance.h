#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running copy per user and portal: the first start listens on a local socket in the user's runtime
// folder; a later start finds it there, asks it to come to the front and ends. A socket left by a copy
// that was killed is taken over. A start made while the running copy is ending waits for it to be gone.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // `name` tells portals apart (two builds for different portals may run side by side).
    explicit SingleInstance(const QString &name, QObject *parent = nullptr);

    enum class Claim {
        First, // this process is the running copy
        Forwarded, // another one was asked to come forward
        StillEnding, // a copy that was ending did not end in time
    };
    Claim claim();
    QString socketPath() const { return FPath; }

Q_SIGNALS:
    // Another start asked this copy to show itself.
    void raiseRequested();

private:
    bool AskRunningCopy();
    static bool WaitToHold(const QString &lock);

    QString FPath;
    QLocalServer *FServer = nullptr;
};
