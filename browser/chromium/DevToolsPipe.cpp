#include "DevToolsPipe.h"

#include "EndingBrowsers.h"
#include "PipeReader.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QProcess>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <utility>

namespace {

// Above the descriptors the child takes them to, so that the dup2 calls never overwrite each other.
constexpr int FirstFreeFd = 10;

int MoveHigh(int fd)
{
    const int high = fcntl(fd, F_DUPFD_CLOEXEC, FirstFreeFd);
    ::close(fd);
    return high;
}

} // namespace

TDevToolsPipe::TDevToolsPipe(QObject *parent)
    : QObject(parent)
    , FProcess(new QProcess(this))
{
    FProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProcess->setStandardOutputFile(QProcess::nullDevice());
    connect(FProcess, &QProcess::finished, this, [this] {
        CloseFds();
        // Behind what the reader handed over to our thread. What it never answered, it never will.
        QMetaObject::invokeMethod(
            this,
            [this] {
                QHash<int, Reply> unanswered;
                {
                    QMutexLocker sending(&FSending);
                    unanswered.swap(FReplies);
                }
                QList<int> ids = unanswered.keys();
                std::sort(ids.begin(), ids.end());
                for (const int id : std::as_const(ids))
                    unanswered.value(id)({}, QStringLiteral("browser not running"));
                Q_EMIT Ended();
            },
            Qt::QueuedConnection);
    });
}

TDevToolsPipe::~TDevToolsPipe()
{
    Stop();
}

void TDevToolsPipe::AnswerAtOnce(Answer answer)
{
    Q_ASSERT(!FReader);
    FAnswer = std::move(answer);
}

bool TDevToolsPipe::Start(const QString &program, const QStringList &arguments, const QString &log)
{
    if (FProcess && !log.isEmpty()) {
        FProcess->setProcessChannelMode(QProcess::SeparateChannels);
        FProcess->setStandardOutputFile(log, QIODevice::Append);
        FProcess->setStandardErrorFile(log, QIODevice::Append);
    }
    // A browser that has died while we still write to it must not end the program with it: the write
    // fails instead.
    static const bool pipeSignalIgnored = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    Q_UNUSED(pipeSignalIgnored)
    int toBrowser[2];
    int fromBrowser[2];
    if (!FProcess || pipe2(toBrowser, O_CLOEXEC) != 0)
        return false;
    if (pipe2(fromBrowser, O_CLOEXEC) != 0) {
        ::close(toBrowser[0]);
        ::close(toBrowser[1]);
        return false;
    }
    const int childIn = MoveHigh(toBrowser[0]);
    const int childOut = MoveHigh(fromBrowser[1]);
    {
        QMutexLocker sending(&FSending);
        FToBrowser = toBrowser[1];
    }
    FFromBrowser = fromBrowser[0];
    FProcess->setChildProcessModifier([childIn, childOut] {
        // dup2 leaves the copies open across exec; the originals close there.
        dup2(childIn, 3);
        dup2(childOut, 4);
        // The browser goes with us, even when we do not get to end it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
    FProcess->start(program, arguments);
    const bool started = FProcess->waitForStarted();
    ::close(childIn);
    ::close(childOut);
    if (!started) {
        CloseFds();
        return false;
    }
    fcntl(FFromBrowser, F_SETFL, fcntl(FFromBrowser, F_GETFL) | O_NONBLOCK);
    {
        QMutexLocker sending(&FSending);
        fcntl(FToBrowser, F_SETFL, fcntl(FToBrowser, F_GETFL) | O_NONBLOCK);
    }
    FReader = new TPipeReader(
        FFromBrowser, [this](const QByteArray &message) { Received(message); }, this);
    FReader->setObjectName(QStringLiteral("devtools pipe"));
    if (!FReader->Start()) {
        Stop();
        return false;
    }
    return true;
}

qint64 TDevToolsPipe::ProcessId() const
{
    return FProcess ? FProcess->processId() : 0;
}

void TDevToolsPipe::Stop()
{
    if (!FProcess)
        return;
    FProcess->disconnect(this);
    EndingBrowsers::End(std::exchange(FProcess, nullptr));
    CloseFds();
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
}

void TDevToolsPipe::CloseFds()
{
    if (FReader)
        FReader->Finish();
    delete std::exchange(FReader, nullptr);
    if (FFromBrowser >= 0)
        ::close(std::exchange(FFromBrowser, -1));
    QMutexLocker sending(&FSending);
    delete std::exchange(FWritable, nullptr);
    FOutgoing.clear();
    if (FToBrowser >= 0)
        ::close(std::exchange(FToBrowser, -1));
}

void TDevToolsPipe::Send(const QString &method, const QJsonObject &params, const QString &session, Reply reply)
{
    QMutexLocker sending(&FSending);
    if (FToBrowser < 0) {
        sending.unlock();
        if (reply)
            reply({}, QStringLiteral("browser not running"));
        return;
    }
    const int id = FNextId++;
    QJsonObject message {{QStringLiteral("id"), id}, {QStringLiteral("method"), method}};
    if (!params.isEmpty())
        message.insert(QStringLiteral("params"), params);
    if (!session.isEmpty())
        message.insert(QStringLiteral("sessionId"), session);
    if (reply)
        FReplies.insert(id, std::move(reply));
    const bool waiting = !FOutgoing.isEmpty();
    FOutgoing.append(QJsonDocument(message).toJson(QJsonDocument::Compact));
    FOutgoing.append('\0');
    // Behind commands the browser has not taken yet: they go out as it takes them.
    if (waiting)
        return;
    if (!WriteOutgoing()) {
        // The browser has gone; its end is on its way to our thread.
        const Reply lost = FReplies.take(id);
        sending.unlock();
        if (lost)
            lost({}, QStringLiteral("browser not running"));
        return;
    }
    if (!FOutgoing.isEmpty())
        QMetaObject::invokeMethod(this, &TDevToolsPipe::WatchWritable, Qt::QueuedConnection);
}

// With FSending held. The pipe never blocks: a browser that stops reading must not stop our thread.
bool TDevToolsPipe::WriteOutgoing()
{
    qsizetype done = 0;
    while (done < FOutgoing.size()) {
        const ssize_t written = ::write(FToBrowser, FOutgoing.constData() + done, size_t(FOutgoing.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (written <= 0) {
            FOutgoing.clear();
            return false;
        }
        done += written;
    }
    FOutgoing.remove(0, done);
    return true;
}

void TDevToolsPipe::WatchWritable()
{
    QMutexLocker sending(&FSending);
    if (FToBrowser < 0 || FOutgoing.isEmpty())
        return;
    if (!FWritable) {
        FWritable = new QSocketNotifier(FToBrowser, QSocketNotifier::Write, this);
        connect(FWritable, &QSocketNotifier::activated, this, [this] {
            QMutexLocker sending(&FSending);
            // A failed write: the browser's end follows, and answers what was left unsent.
            if (FToBrowser < 0 || !WriteOutgoing() || FOutgoing.isEmpty())
                FWritable->setEnabled(false);
        });
    }
    FWritable->setEnabled(true);
}

void TDevToolsPipe::Received(const QByteArray &message)
{
    const QJsonObject object = QJsonDocument::fromJson(message).object();
    if (FAnswer && !object.contains(QStringLiteral("id"))) {
        const QString session = object.value(QStringLiteral("sessionId")).toString();
        const Command answer = FAnswer(object.value(QStringLiteral("method")).toString(),
                                       object.value(QStringLiteral("params")).toObject(), session);
        if (!answer.method.isEmpty()) {
            Send(answer.method, answer.params, session);
            return;
        }
    }
    QMetaObject::invokeMethod(
        this, [this, object] { Dispatch(object); }, Qt::QueuedConnection);
}

void TDevToolsPipe::Dispatch(const QJsonObject &object)
{
    const QString session = object.value(QStringLiteral("sessionId")).toString();
    if (object.contains(QStringLiteral("id"))) {
        Reply reply;
        {
            QMutexLocker sending(&FSending);
            reply = FReplies.take(object.value(QStringLiteral("id")).toInt());
        }
        if (reply)
            reply(object.value(QStringLiteral("result")).toObject(),
                  object.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString());
        return;
    }
    Q_EMIT Event(object.value(QStringLiteral("method")).toString(), object.value(QStringLiteral("params")).toObject(),
                 session);
}
