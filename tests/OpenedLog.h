#pragma once

#include <QFile>
#include <QStringList>

// What the desktop's default browser was handed: the test environment's recording handler appends each
// address it gets to $ZORVEK_OPENED_LOG, one a line.
inline QStringList opened()
{
    QFile log(qEnvironmentVariable("ZORVEK_OPENED_LOG"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

inline void clearOpened()
{
    QFile::resize(qEnvironmentVariable("ZORVEK_OPENED_LOG"), 0);
}
