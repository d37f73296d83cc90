#pragma once

#include "RunProgram.h"

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <algorithm>
#include <memory>

// A sound server of the test's own, with no card behind it: what the program plays is what a player's
// speakers would get, recorded from the sink's monitor. The program's engines find it by PULSE_SERVER.
class TSoundServer
{
public:
    static bool Available()
    {
        return !QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty()
            && !QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty();
    }

    // Before anything of the program plays: the engines connect once, when they first have sound.
    bool Start()
    {
        const QString socket = FFolder.filePath(QStringLiteral("native"));
        FAddress = QStringLiteral("unix:") + socket;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), FFolder.path());
        environment.insert(QStringLiteral("PULSE_STATE_PATH"), FFolder.path());
        FServer.setProcessEnvironment(environment);
        FServer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FServer.start(QStringLiteral("pulseaudio"),
                      {QStringLiteral("--daemonize=no"), QStringLiteral("-n"), QStringLiteral("--exit-idle-time=-1"),
                       QStringLiteral("--use-pid-file=no"), QStringLiteral("--log-level=error"), QStringLiteral("-L"),
                       QStringLiteral("module-null-sink sink_name=speakers"), QStringLiteral("-L"),
                       QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + socket});
        if (!FServer.waitForStarted()
            || !QTest::qWaitFor(
                [this] {
                    return RunProgram(QStringLiteral("pactl"),
                                      {QStringLiteral("--server=") + FAddress, QStringLiteral("info")}, 5000)
                        == 0;
                },
                10000))
            return false;
        qputenv("PULSE_SERVER", FAddress.toUtf8());
        // 8000 mono 16-bit samples a second, as the speakers get them.
        FRecorder.start(QStringLiteral("parec"),
                        {QStringLiteral("--server=") + FAddress, QStringLiteral("--device=speakers.monitor"),
                         QStringLiteral("--format=s16le"), QStringLiteral("--rate=8000"),
                         QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20"), QStringLiteral("--raw")});
        return FRecorder.waitForStarted();
    }

    // Ends exactly what it started.
    ~TSoundServer()
    {
        for (QProcess *process : {&FRecorder, &FServer}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(5000);
        }
    }

    // The loudest sample of the last `ms` milliseconds recorded, 0 to 32768.
    int Loudest(int ms)
    {
        FRecorded += FRecorder.readAllStandardOutput();
        const qsizetype keep = 2 * 8000 * 5; // five seconds
        if (FRecorded.size() > keep)
            FRecorded.remove(0, (FRecorded.size() - keep) & ~qsizetype(1));
        const qsizetype wanted = std::min<qsizetype>(FRecorded.size() / 2, 8 * ms);
        int loudest = 0;
        const auto *samples = reinterpret_cast<const uchar *>(FRecorded.constData());
        for (qsizetype i = FRecorded.size() / 2 - wanted; i < FRecorded.size() / 2; ++i)
            loudest = std::max(loudest, std::abs(int(qFromLittleEndian<qint16>(samples + 2 * i))));
        return loudest;
    }
    // How much has been recorded at all, in milliseconds, up to the five seconds kept.
    int RecordedMs()
    {
        (void)Loudest(0);
        return int(FRecorded.size() / 16);
    }
    // Something plays now / nothing has played for a second.
    bool Heard() { return Loudest(300) > Threshold; }
    bool Silent() { return RecordedMs() >= 1000 && Loudest(1000) <= Threshold; }

private:
    static constexpr int Threshold = 300; // well above the sink's own noise, which is none
    QTemporaryDir FFolder;
    QString FAddress;
    QProcess FServer;
    QProcess FRecorder;
    QByteArray FRecorded;
};
