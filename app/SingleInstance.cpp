#include "SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

namespace {
const QByteArray RaiseRequest = "raise\n";
}

SingleInstance::SingleInstance(const QString &name, QObject *parent)
    : QObject(parent)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    FPath = folder + QLatin1Char('/') + name + QStringLiteral(".socket");
}

bool SingleInstance::claim()
{
    // Two starts at the same moment must not both decide they are first.
    QLockFile turn(FPath + QStringLiteral(".lock"));
    turn.tryLock(5000);
    if (AskRunningCopy())
        return false;
    // Nobody answers: whatever is there was left by a copy that is gone.
    QLocalServer::removeServer(FPath);
    FServer = new QLocalServer(this);
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!FServer->listen(FPath))
        return true; // without the socket this copy still runs; only the check is lost
    connect(FServer, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *peer = FServer->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (peer->readAll().startsWith(RaiseRequest.trimmed()))
                    Q_EMIT raiseRequested();
                peer->disconnectFromServer();
            });
        }
    });
    return true;
}

bool SingleInstance::AskRunningCopy()
{
    QLocalSocket socket;
    socket.connectToServer(FPath);
    if (!socket.waitForConnected(1000))
        return false;
    socket.write(RaiseRequest);
    socket.waitForBytesWritten(1000);
    // The running copy hangs up once it has the request.
    socket.waitForDisconnected(2000);
    return true;
}
