#pragma once

#include <QSize>
#include <QStringList>

// How the game page's browser is started: its own profile, our pipe, its window found by its class.
namespace ChromiumCommandLine {

// The profile's folder name, the build's own: named after the portal's site.
QString ProfileName();
// The browser's profile folder, made ready for a first start.
QString PreparedProfile();
// The file the browser's own output goes to, in its profile, kept small.
QString PreparedLog(const QString &profile);
// `scale` is the device pixel ratio its pages start with: Qt's, whichever way it came (the browser reads
// only the desktop's own).
// It opens on `firstPage`.
QStringList Arguments(const QString &profile, const QByteArray &windowClass, QSize size, qreal scale,
                      const QString &firstPage);

} // namespace ChromiumCommandLine
