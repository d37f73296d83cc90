/*
 * Holds the last known tray state and signals only a change of it. The factory tries the
 * StatusNotifier watch, then the X11 one, as far as they are compiled in, and falls back to a
 * plain watch.
 */
#include "TrayWatch.h"

#include <QSystemTrayIcon>

TrayWatch::TrayWatch(QObject *parent)
    : QObject(parent)
    , m_available(QSystemTrayIcon::isSystemTrayAvailable())
{
}

void TrayWatch::setAvailable(bool available)
{
    if (available == m_available)
        return;
    m_available = available;
    Q_EMIT availabilityChanged(available);
}

TrayWatch *TrayWatch::create(QObject *parent)
{
#ifdef ZORVEK_HAVE_DBUS
    if (TrayWatch *watch = CreateStatusNotifierTrayWatch(parent))
        return watch;
#endif
#ifdef ZORVEK_HAVE_X11
    if (TrayWatch *watch = CreateX11TrayWatch(parent))
        return watch;
#endif
    return new TrayWatch(parent);
}
