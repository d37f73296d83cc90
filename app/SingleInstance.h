#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running copy per user and portal: the first start listens on a local socket in the user's runtime
// folder; a later start finds it there, asks it to come to the front and ends. A socket left by a copy
// that was killed is taken over.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // `name` tells portals apart (two builds for different portals may run side by side).
    explicit SingleInstance(const QString &name, QObject *parent = nullptr);

    // True when this process is the running copy; false when another one was asked to come forward.
    bool claim();
    QString socketPath() const { return FPath; }

Q_SIGNALS:
    // Another start asked this copy to show itself.
    void raiseRequested();

private:
    bool AskRunningCopy();

    QString FPath;
    QLocalServer *FServer = nullptr;
};
