#pragma once

#include <QObject>

// Whether the desktop has a system tray now, and when that changes (a panel started or ended while the
// program runs). Desktops without one (GNOME without an extension, many tiling desktops) leave a hidden
// window no way back through a tray icon.
class TrayWatch : public QObject
{
    Q_OBJECT
public:
    // The implementation for the running platform, owned by `parent`.
    static TrayWatch *create(QObject *parent);

    // A tray shows icons now: an XEmbed tray or a StatusNotifier host.
    bool trayExists() const { return m_available; }

Q_SIGNALS:
    void availabilityChanged(bool available);

protected:
    // Starts with what the tray icon's platform support says now.
    explicit TrayWatch(QObject *parent);
    // Reports a change.
    void setAvailable(bool available);

private:
    bool m_available = false;
};

// The X11 implementation (the XEmbed tray); null without an X connection. Elsewhere the availability found
// at start stays.
TrayWatch *CreateX11TrayWatch(QObject *parent);
// The StatusNotifier host's, where Qt shows its icon there; null where it does not.
TrayWatch *CreateStatusNotifierTrayWatch(QObject *parent);
