#include "chromium/DevToolsPipe.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <functional>

// The pipe to a browser, against a small peer process speaking the protocol (tests/tools/devtools_peer.py):
// replies and events in the order they were sent across many reads, a held event answered while our
// thread is busy, and the end of the peer after everything it sent.
class TestDevToolsPipe : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    QStringList FSeen; // events and replies, in the order our thread heard them

    QString AnswerLog() const { return FDir.filePath(QStringLiteral("answers.jsonl")); }

    void Start(TDevToolsPipe &pipe)
    {
        FSeen.clear();
        connect(&pipe, &TDevToolsPipe::Event, this,
                [this](const QString &method, const QJsonObject &params, const QString &session) {
                    FSeen << method + QLatin1Char(' ') + session + QLatin1Char(' ')
                            + QString::number(params.value(QStringLiteral("n")).toInt());
                });
        connect(&pipe, &TDevToolsPipe::Ended, this, [this] { FSeen << QStringLiteral("ended"); });
        const QString peer
            = qEnvironmentVariable("ZORVEK_SOURCE_DIR") + QStringLiteral("/tests/tools/devtools_peer.py");
        QVERIFY(pipe.Start(QStringLiteral("python3"), {peer, AnswerLog()}));
    }

    TDevToolsPipe::Reply Note(const QString &name)
    {
        return [this, name](const QJsonObject &result, const QString &error) {
            FSeen << QStringLiteral("reply %1 %2%3").arg(name, result.value(QStringLiteral("v")).toString(), error);
        };
    }

    // Our thread busy, taking nothing, until `done`.
    static bool Busy(const std::function<bool()> &done)
    {
        QDeadlineTimer deadline(20000);
        while (!done() && !deadline.hasExpired())
            QThread::usleep(1000);
        return done();
    }

    static QStringList Events(int count)
    {
        QStringList events;
        for (int n = 0; n < count; ++n)
            events << QStringLiteral("Peer.event s %1").arg(n);
        return events;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(FDir.isValid()); }

    void repliesAndEventsInOrder()
    {
        TDevToolsPipe pipe;
        Start(pipe);
        pipe.Send(QStringLiteral("Peer.echo"), {{QStringLiteral("v"), QStringLiteral("a")}}, {},
                  Note(QStringLiteral("a")));
        pipe.Send(QStringLiteral("Peer.burst"), {{QStringLiteral("count"), 2000}}, {}, Note(QStringLiteral("burst")));
        pipe.Send(QStringLiteral("Peer.fail"), {}, {}, Note(QStringLiteral("fail")));
        pipe.Send(QStringLiteral("Peer.echo"), {{QStringLiteral("v"), QStringLiteral("b")}}, QStringLiteral("s"));
        pipe.Send(QStringLiteral("Peer.echo"), {{QStringLiteral("v"), QStringLiteral("c")}}, {},
                  Note(QStringLiteral("c")));
        const QStringList expected = QStringList {QStringLiteral("reply a a")} + Events(2000)
            + QStringList {QStringLiteral("reply burst "), QStringLiteral("reply fail refused"),
                           QStringLiteral("reply c c")};
        QTRY_COMPARE_WITH_TIMEOUT(FSeen.size(), expected.size(), 20000);
        QCOMPARE(FSeen, expected);
    }

    // The peer holds everything until its event is answered: the answer leaves while our thread does not
    // take a single event, and the held event never reaches our thread.
    void heldEventAnsweredWhileBusy()
    {
        TDevToolsPipe pipe;
        pipe.AnswerAtOnce(
            [](const QString &method, const QJsonObject &params, const QString &) -> TDevToolsPipe::Command {
                if (method != QLatin1String("Fetch.requestPaused"))
                    return {};
                return {QStringLiteral("Fetch.continueRequest"),
                        {{QStringLiteral("requestId"), params.value(QStringLiteral("requestId"))}}};
            });
        Start(pipe);
        QFile::remove(AnswerLog());
        pipe.Send(QStringLiteral("Peer.hold"));
        // The peer makes the file, then writes its line: the answer is there once the line is whole.
        QByteArray line;
        QVERIFY(Busy([&] {
            QFile log(AnswerLog());
            line = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
            return line.endsWith('\n');
        }));
        QVERIFY(FSeen.isEmpty());

        const QJsonObject answer = QJsonDocument::fromJson(line).object();
        QCOMPARE(answer.value(QStringLiteral("method")).toString(), QStringLiteral("Fetch.continueRequest"));
        QCOMPARE(answer.value(QStringLiteral("sessionId")).toString(), QStringLiteral("s1"));
        QCOMPARE(answer.value(QStringLiteral("params")).toObject().value(QStringLiteral("requestId")).toString(),
                 QStringLiteral("r1"));
        QTRY_COMPARE_WITH_TIMEOUT(FSeen.size(), 2, 20000);
        QCOMPARE(FSeen, (QStringList {QStringLiteral("Peer.other  0"), QStringLiteral("Peer.after  0")}));
    }

    // A browser that reads nothing for a while: far more than its pipe holds waits on our side, our thread
    // goes on, and all of it goes out in order once the browser reads again.
    void stalledBrowserDoesNotStopUs()
    {
        TDevToolsPipe pipe;
        Start(pipe);
        const QString release = FDir.filePath(QStringLiteral("release"));
        QFile::remove(release);
        pipe.Send(QStringLiteral("Peer.stall"), {{QStringLiteral("until"), release}}, {},
                  Note(QStringLiteral("stall")));
        const QString pad(2000, QLatin1Char('x'));
        QStringList expected {QStringLiteral("reply stall ")};
        for (int n = 0; n < 2000; ++n) {
            const QString v = QString::number(n);
            pipe.Send(QStringLiteral("Peer.echo"), {{QStringLiteral("v"), v}, {QStringLiteral("pad"), pad}}, {},
                      Note(v));
            expected << QStringLiteral("reply %1 %1").arg(v);
        }
        // Only a thread that got here lets the browser read again.
        QFile file(release);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QTRY_COMPARE_WITH_TIMEOUT(FSeen.size(), expected.size(), 20000);
        QCOMPARE(FSeen, expected);
    }

    // Commands it never answered are answered when it ends, after everything it did send.
    void unansweredAtTheEnd()
    {
        TDevToolsPipe pipe;
        Start(pipe);
        pipe.Send(QStringLiteral("Peer.echo"), {{QStringLiteral("v"), QStringLiteral("a")}}, {},
                  Note(QStringLiteral("a")));
        pipe.Send(QStringLiteral("Peer.exit"), {{QStringLiteral("count"), 1}}, {}, Note(QStringLiteral("exit")));
        QTRY_VERIFY_WITH_TIMEOUT(FSeen.contains(QStringLiteral("ended")), 20000);
        const QStringList expected {QStringLiteral("reply a a"), QStringLiteral("Peer.event s 0"),
                                    QStringLiteral("reply exit browser not running"), QStringLiteral("ended")};
        QCOMPARE(FSeen, expected);
    }

    void endedAfterEverythingSent()
    {
        TDevToolsPipe pipe;
        Start(pipe);
        pipe.Send(QStringLiteral("Peer.exit"), {{QStringLiteral("count"), 1000}});
        // Its end and the last of its events wait for our thread together.
        const QString stat = QStringLiteral("/proc/%1/stat").arg(pipe.ProcessId());
        QVERIFY(Busy([stat] {
            QFile file(stat);
            return !file.open(QIODevice::ReadOnly) || file.readAll().split(')').last().trimmed().startsWith('Z');
        }));
        QTRY_VERIFY_WITH_TIMEOUT(FSeen.contains(QStringLiteral("ended")), 20000);
        QCOMPARE(FSeen, Events(1000) + QStringList {QStringLiteral("ended")});
        // Answered at once, with nothing to send it to.
        pipe.Send(QStringLiteral("Peer.echo"), {}, {}, Note(QStringLiteral("late")));
        QCOMPARE(FSeen.last(), QStringLiteral("reply late browser not running"));
    }

    // A browser that died before our thread heard of it: writing to it fails, the program goes on.
    void sendToABrowserThatDied()
    {
        TDevToolsPipe pipe;
        Start(pipe);
        pipe.Send(QStringLiteral("Peer.exit"), {{QStringLiteral("count"), 0}});
        const QString stat = QStringLiteral("/proc/%1/stat").arg(pipe.ProcessId());
        QVERIFY(Busy([stat] {
            QFile file(stat);
            return !file.open(QIODevice::ReadOnly) || file.readAll().split(')').last().trimmed().startsWith('Z');
        }));
        pipe.Send(QStringLiteral("Peer.echo"), {}, {}, Note(QStringLiteral("late")));
        QCOMPARE(FSeen, QStringList {QStringLiteral("reply late browser not running")});
        QTRY_VERIFY_WITH_TIMEOUT(FSeen.contains(QStringLiteral("ended")), 20000);
    }
};

QTEST_GUILESS_MAIN(TestDevToolsPipe)
#include "tst_devtoolspipe.moc"
