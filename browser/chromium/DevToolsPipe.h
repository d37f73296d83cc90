#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <functional>

class QProcess;
class QSocketNotifier;
class TPipeReader;

// A browser driven over its DevTools protocol on a pipe (its fds 3 and 4, one JSON message per
// NUL-terminated line), not a port: no other program on the machine can reach it. The browser is heard on
// a thread of the pipe's own; its events and replies reach our thread in the order it sent them.
class TDevToolsPipe : public QObject
{
    Q_OBJECT
public:
    // The command's result, or its error message with an empty result.
    using Reply = std::function<void(const QJsonObject &result, const QString &error)>;
    // The command an event is answered with at once, in the event's session; none (an empty method) sends
    // the event on to Event.
    struct Command
    {
        QString method;
        QJsonObject params;
    };
    // Runs on the pipe's own thread, for events the browser waits on that need nothing of our thread: it may
    // read only what is safe to read from there.
    using Answer = std::function<Command(const QString &method, const QJsonObject &params, const QString &session)>;

    explicit TDevToolsPipe(QObject *parent = nullptr);
    ~TDevToolsPipe() override;

    // Set before Start.
    void AnswerAtOnce(Answer answer);
    // The browser's own output goes to the end of `log`; without one, to ours.
    bool Start(const QString &program, const QStringList &arguments, const QString &log = {});
    qint64 ProcessId() const;
    // Ends the browser by its process id, asked first, then made to (EndingBrowsers), without waiting for
    // it; the pipe is done with, and nothing it read is told any more.
    void Stop();

    // A command to the browser, or with `session` to one of its pages.
    void Send(const QString &method, const QJsonObject &params = {}, const QString &session = {}, Reply reply = {});

Q_SIGNALS:
    void Event(const QString &method, const QJsonObject &params, const QString &session);
    // After every event and reply the browser sent.
    void Ended();

private:
    void Received(const QByteArray &message); // on the pipe's thread
    void Dispatch(const QJsonObject &message);
    void CloseFds();
    bool WriteOutgoing();
    void WatchWritable();

    QProcess *FProcess;
    TPipeReader *FReader = nullptr;
    Answer FAnswer;
    int FFromBrowser = -1;
    QMutex FSending; // the two threads' commands, their ids and replies
    int FToBrowser = -1;
    QByteArray FOutgoing; // commands the browser has not taken yet
    QSocketNotifier *FWritable = nullptr;
    int FNextId = 1;
    QHash<int, Reply> FReplies;
};
