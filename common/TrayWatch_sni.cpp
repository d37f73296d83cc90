#include "TrayWatch.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace {

const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString HostRegistered = QStringLiteral("IsStatusNotifierHostRegistered");

// The tray of a desktop whose panel hosts StatusNotifier items: there is one while the watcher says a
// host is registered. The watcher announces hosts that come and go; a watcher that goes takes its hosts
// with it, and a new one is asked again.
class StatusNotifierTrayWatch : public TrayWatch
{
    Q_OBJECT
public:
    StatusNotifierTrayWatch(const QDBusConnection &bus, QObject *parent)
        : TrayWatch(parent)
        , m_bus(bus)
    {
        for (const char *signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
            m_bus.connect(WatcherService, WatcherPath, WatcherService, QLatin1String(signal), this, SLOT(ask()));
        auto *watcher = new QDBusServiceWatcher(
            WatcherService, m_bus,
            QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration, this);
        connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, &StatusNotifierTrayWatch::ask);
        connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] { setAvailable(false); });
        ask();
    }

private Q_SLOTS:
    // Answers come in the order asked, so the last one is the state now.
    void ask()
    {
        QDBusMessage get = QDBusMessage::createMethodCall(
            WatcherService, WatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get.setArguments({WatcherService, HostRegistered});
        auto *call = new QDBusPendingCallWatcher(m_bus.asyncCall(get), this);
        connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *answer) {
            answer->deleteLater();
            const QDBusPendingReply<QDBusVariant> reply = *answer;
            setAvailable(!reply.isError() && reply.value().variant().toBool());
        });
    }

private:
    QDBusConnection m_bus;
};

} // namespace

// Qt shows its icon as a StatusNotifier item when a host was registered as its first icon was made, and
// keeps to that for the life of the process; that icon is made before the watch.
TrayWatch *CreateStatusNotifierTrayWatch(QObject *parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(WatcherService))
        return nullptr;
    QDBusMessage get = QDBusMessage::createMethodCall(
        WatcherService, WatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get.setArguments({WatcherService, HostRegistered});
    const QDBusReply<QDBusVariant> reply = bus.call(get, QDBus::Block, 2000);
    if (!reply.isValid() || !reply.value().variant().toBool())
        return nullptr;
    return new StatusNotifierTrayWatch(bus, parent);
}

#include "TrayWatch_sni.moc"
