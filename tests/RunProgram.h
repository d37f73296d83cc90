#pragma once

#include <QDebug>
#include <QProcess>
#include <QStringList>

// QProcess::execute with an end: a program that hangs is killed after `timeoutMs` and said so. Its output
// passes on; its exit code, -2 when it did not start or end in time, -1 when it crashed.
inline int RunProgram(const QString &program, const QStringList &arguments, int timeoutMs = 20000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(timeoutMs)) {
        qWarning().noquote() << program << "did not start:" << process.errorString();
        return -2;
    }
    if (!process.waitForFinished(timeoutMs)) {
        qWarning().noquote() << program << arguments.join(QLatin1Char(' ')) << "did not end in" << timeoutMs << "ms";
        process.kill();
        process.waitForFinished(5000);
        return -2;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}
