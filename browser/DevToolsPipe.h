#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <functional>

class QProcess;
class QSocketNotifier;

// A browser driven over its DevTools protocol on a pipe (its fds 3 and 4, one JSON message per
// NUL-terminated line), not a port: no other program on the machine can reach it.
class TDevToolsPipe : public QObject
{
    Q_OBJECT
public:
    // The command's result, or its error message with an empty result.
    using Reply = std::function<void(const QJsonObject &result, const QString &error)>;

    explicit TDevToolsPipe(QObject *parent = nullptr);
    ~TDevToolsPipe() override;

    bool Start(const QString &program, const QStringList &arguments);
    qint64 ProcessId() const;
    // Ends the browser by its process id, asked first, then made to (EndingBrowsers), without waiting for
    // it; the pipe is done with.
    void Stop();

    // A command to the browser, or with `session` to one of its pages.
    void Send(const QString &method, const QJsonObject &params = {}, const QString &session = {}, Reply reply = {});

Q_SIGNALS:
    void Event(const QString &method, const QJsonObject &params, const QString &session);
    void Ended();

private:
    void ReadMessages();
    void Dispatch(const QByteArray &message);
    void CloseFds();

    QProcess *FProcess;
    QSocketNotifier *FNotifier = nullptr;
    int FToBrowser = -1;
    int FFromBrowser = -1;
    QByteArray FBuffer;
    int FNextId = 1;
    QHash<int, Reply> FReplies;
};
