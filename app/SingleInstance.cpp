#include "SingleInstance.h"

#include "ExitLock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

namespace {
const QByteArray RaiseRequest = "raise\n";
const QByteArray RaiseAnswer = "ok\n";
// How long a start waits for an ending copy to be gone (its browser profile written and released).
constexpr int EndingCopyWait = 60000;
} // namespace

SingleInstance::SingleInstance(const QString &name, QObject *parent)
    : QObject(parent)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    FPath = folder + QLatin1Char('/') + name + QStringLiteral(".socket");
}

SingleInstance::Claim SingleInstance::claim()
{
    // Two starts at the same moment must not both decide they are first.
    QLockFile turn(FPath + QStringLiteral(".lock"));
    turn.tryLock(EndingCopyWait + 5000);
    // The running copy holds this until its process is gone; a killed one has let go of it.
    const QString running = FPath + QStringLiteral(".running");
    if (!HoldUntilExit(running)) {
        if (AskRunningCopy())
            return Claim::Forwarded;
        // It is ending: it stopped listening but still holds the profile.
        if (!WaitToHold(running))
            return Claim::StillEnding;
    }
    // Nobody answers: whatever is there was left by a copy that is gone.
    QLocalServer::removeServer(FPath);
    FServer = new QLocalServer(this);
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!FServer->listen(FPath))
        return Claim::First; // without the socket this copy still runs; only the check is lost
    // From the end of the event loop on, a start cannot be served: it waits for this process to end.
    connect(qApp, &QCoreApplication::aboutToQuit, FServer, &QLocalServer::close);
    connect(FServer, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *peer = FServer->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (peer->readAll().startsWith(RaiseRequest.trimmed())) {
                    Q_EMIT raiseRequested();
                    peer->write(RaiseAnswer);
                }
                peer->disconnectFromServer();
            });
        }
    });
    return Claim::First;
}

bool SingleInstance::AskRunningCopy()
{
    QLocalSocket socket;
    socket.connectToServer(FPath);
    if (!socket.waitForConnected(1000))
        return false;
    socket.write(RaiseRequest);
    socket.waitForBytesWritten(1000);
    // The running copy answers, then hangs up; one that is ending hangs up without an answer. One too busy
    // to answer now still has the request.
    if (socket.waitForReadyRead(5000))
        return socket.readAll().startsWith(RaiseAnswer);
    return socket.state() == QLocalSocket::ConnectedState;
}

bool SingleInstance::WaitToHold(const QString &lock)
{
    const QDeadlineTimer deadline(EndingCopyWait);
    while (!HoldUntilExit(lock)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}
