#pragma once

#include <QSize>
#include <QStringList>

// How the game page's browser is started: its own profile, our pipe, its window found by its class.
namespace ChromiumCommandLine {

// The browser's profile folder, made ready for a first start.
QString PreparedProfile();
QStringList Arguments(const QString &profile, const QByteArray &windowClass, QSize size);

} // namespace ChromiumCommandLine
