#pragma once

// Real X input on the test desktop, through xdotool.

#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace DesktopInput {

// A desktop tool (xdotool, wmctrl, import...), ended by the deadline if it has not ended by then; true when
// it ran and exited 0.
inline bool run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr, int timeout = 30000)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeout) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return false;
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

inline bool xdotool(const QStringList &arguments, QByteArray *output = nullptr)
{
    return run(QStringLiteral("xdotool"), arguments, output);
}

// The X window that has the keyboard now, 0 when it cannot be read.
inline quint64 keyboardWindow()
{
    QByteArray out;
    return xdotool({QStringLiteral("getwindowfocus")}, &out) ? out.trimmed().toULongLong() : 0;
}

// Where the pointer is, or (-1, -1) when it cannot be read.
inline QPoint pointer()
{
    QByteArray out;
    if (!xdotool({QStringLiteral("getmouselocation"), QStringLiteral("--shell")}, &out))
        return {-1, -1};
    QPoint at;
    for (const QByteArray &line : out.split('\n')) {
        if (line.startsWith("X="))
            at.setX(line.mid(2).toInt());
        else if (line.startsWith("Y="))
            at.setY(line.mid(2).toInt());
    }
    return at;
}

// Moves the pointer and returns once the server has it there. xdotool's --sync waits for a motion, which
// never comes when the pointer is already there (it gives up after about 15 s): skipped then.
inline bool movePointer(QPoint global)
{
    if (pointer() == global)
        return true;
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
                    QString::number(global.y())});
}

} // namespace DesktopInput
