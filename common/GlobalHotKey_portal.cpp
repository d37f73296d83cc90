#include "GlobalHotKey.h"
#include "GlobalHotKey_p.h"
#include "ShortcutTrigger.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QWidget>
#include <QWindow>

Q_LOGGING_CATEGORY(lcPortalKey, "zorvek.bosskey.portal", QtWarningMsg)

namespace {

const QString Service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString DesktopPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString ShortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString SessionInterface = QStringLiteral("org.freedesktop.portal.Session");
// The session token names the program's shortcuts to a portal that has no application id for a program
// outside a sandbox (KDE files them under it), so it stays the same from start to start.
const QString SessionToken = QStringLiteral("zorvek_boss_key");

struct PortalShortcut
{
    QString id;
    QVariantMap properties;
};
using PortalShortcuts = QList<PortalShortcut>;

QDBusArgument &operator<<(QDBusArgument &argument, const PortalShortcut &shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PortalShortcut &shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(PortalShortcut)

namespace {

// The hot key as the one shortcut of a global-shortcuts session of the desktop portal. Every call there
// answers later through a Request object's Response signal: registration is asynchronous, and a portal
// may ask the user first or bind another trigger than the one asked for. A refusal or a cancelled dialog
// comes back as refused(); whatever trigger the desktop bound, its activation toggles the game.
class PortalGlobalHotKey : public GlobalHotKey, protected QDBusContext
{
    Q_OBJECT
public:
    explicit PortalGlobalHotKey(QObject *parent)
        : GlobalHotKey(parent)
        , m_bus(QDBusConnection::sessionBus())
    {
        m_bus.connect(Service, DesktopPath, ShortcutsInterface, QStringLiteral("Activated"), this,
                      SLOT(portalActivated(QDBusMessage)));
        // A portal that goes away takes the session with it: nothing is registered any more. Binding
        // again on a new one is left to the next registration, since the desktop's side may still hold
        // the old session.
        auto *watcher = new QDBusServiceWatcher(Service, m_bus, QDBusServiceWatcher::WatchForUnregistration, this);
        connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
            const bool registered = isRegistered();
            m_session.clear();
            unregisterKey();
            if (registered)
                Q_EMIT lost();
        });
    }

    ~PortalGlobalHotKey() override { closeSession(); }

    bool registerKey(quint16 virtualKey, Modifiers modifiers) override
    {
        unregisterKey();
        const QString trigger = ShortcutTrigger(virtualKey, modifiers);
        if (trigger.isEmpty())
            return false;
        m_trigger = trigger;
        // A new id for every combination: a desktop keeps the trigger it has for an id it knows, so a
        // combination chosen anew here would not reach it under the old one.
        m_shortcutId = QStringLiteral("boss-key-%1").arg(virtualKey | (uint(modifiers) << 8), 4, 16, QLatin1Char('0'));
        begin();
        return true;
    }

    void unregisterKey() override
    {
        closeSession();
        m_state = State::None;
    }

    bool isRegistered() const override { return m_state != State::None; }
    bool deliversFromOtherApplications() const override { return true; }
    quint32 identifier() const override { return quint32(qHash(SessionToken)) | 1; }

private Q_SLOTS:
    // Every session's activations come to every listener: only this session's shortcut counts. One that
    // comes while the answer to the binding is still on its way is bound already: the desktop delivers it.
    void portalActivated(const QDBusMessage &signal)
    {
        const QList<QVariant> arguments = signal.arguments();
        qCDebug(lcPortalKey) << "activated" << arguments.value(0).value<QDBusObjectPath>().path()
                             << arguments.value(1).toString() << "in state" << int(m_state) << "session" << m_session
                             << "shortcut" << m_shortcutId;
        if ((m_state != State::Bound && m_state != State::Binding) || arguments.size() < 2)
            return;
        if (arguments[0].value<QDBusObjectPath>().path() == m_session && arguments[1].toString() == m_shortcutId)
            Q_EMIT activated();
    }

    void requestAnswered(uint response, const QVariantMap &results)
    {
        if (message().path() != m_request)
            return;
        m_bus.disconnect(Service, m_request, RequestInterface, QStringLiteral("Response"), this,
                         SLOT(requestAnswered(uint, QVariantMap)));
        m_request.clear();
        qCDebug(lcPortalKey) << "answered" << response << "in state" << int(m_state) << results;
        // 0 success, 1 cancelled by the user, 2 anything else.
        if (response != 0)
            return refuse();
        if (m_state == State::CreatingSession) {
            m_session = results.value(QStringLiteral("session_handle")).toString();
            if (m_session.isEmpty())
                return refuse();
            bindShortcut();
        } else if (m_state == State::Binding) {
            if (!boundByDesktop(results.value(QStringLiteral("shortcuts"))))
                return refuse();
            m_state = State::Bound;
        }
    }

private:
    enum class State { None, CreatingSession, Binding, Bound };

    PortalShortcuts shortcuts() const
    {
        const QVariantMap properties {
            {QStringLiteral("description"), QStringLiteral("老板键：隐藏或显示游戏窗口")},
            {QStringLiteral("preferred_trigger"), m_trigger},
        };
        return {PortalShortcut {m_shortcutId, properties}};
    }

    // Bound when the desktop lists the shortcut, unless it lists it with an empty trigger: a shortcut
    // without keys never comes (KDE's answer to a preferred trigger it cannot read).
    bool boundByDesktop(const QVariant &listed) const
    {
        if (!listed.canConvert<QDBusArgument>())
            return false;
        const auto bound = qdbus_cast<PortalShortcuts>(listed.value<QDBusArgument>());
        for (const PortalShortcut &shortcut : bound) {
            if (shortcut.id != m_shortcutId)
                continue;
            const auto trigger = shortcut.properties.constFind(QStringLiteral("trigger_description"));
            return trigger == shortcut.properties.constEnd() || !trigger->toString().isEmpty();
        }
        return false;
    }

    void begin()
    {
        m_state = State::CreatingSession;
        // Debian 12's KDE backend binds only the shortcuts that come with the session; later portals
        // drop the option and bind what BindShortcuts brings.
        QVariantMap options {
            {QStringLiteral("session_handle_token"), SessionToken},
            {QStringLiteral("shortcuts"), QVariant::fromValue(shortcuts())},
        };
        call(QStringLiteral("CreateSession"), {}, options);
    }

    void bindShortcut()
    {
        m_state = State::Binding;
        call(QStringLiteral("BindShortcuts"),
             {QVariant::fromValue(QDBusObjectPath(m_session)), QVariant::fromValue(shortcuts()), parentWindow()}, {});
    }

    // Calls a method that answers through a Request object. Its path follows from the token, so the
    // answer is listened for before the call goes out and cannot be missed.
    void call(const QString &method, QList<QVariant> arguments, QVariantMap options)
    {
        const QString token = QStringLiteral("zorvek%1").arg(++m_requests);
        QString sender = m_bus.baseService().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        listenTo(QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token));
        options.insert(QStringLiteral("handle_token"), token);
        arguments.append(options);
        QDBusMessage message = QDBusMessage::createMethodCall(Service, DesktopPath, ShortcutsInterface, method);
        message.setArguments(arguments);
        auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, token](QDBusPendingCallWatcher *call) {
            call->deleteLater();
            if (!m_request.endsWith(QLatin1Char('/') + token))
                return; // answered already, or given up
            const QDBusPendingReply<QDBusObjectPath> reply = *call;
            if (reply.isError())
                return refuse();
            // A portal older than handle tokens answers on a path of its own.
            if (reply.value().path() != m_request)
                listenTo(reply.value().path());
        });
    }

    void listenTo(const QString &request)
    {
        if (!m_request.isEmpty())
            m_bus.disconnect(Service, m_request, RequestInterface, QStringLiteral("Response"), this,
                             SLOT(requestAnswered(uint, QVariantMap)));
        m_request = request;
        m_bus.connect(Service, m_request, RequestInterface, QStringLiteral("Response"), this,
                      SLOT(requestAnswered(uint, QVariantMap)));
    }

    // The window a portal dialog belongs to: the game window, where it is an X window.
    QString parentWindow() const
    {
        const auto *window = qobject_cast<const QWidget *>(parent());
        if (!window || QGuiApplication::platformName() != QLatin1String("xcb") || !window->windowHandle())
            return {};
        return QStringLiteral("x11:%1").arg(window->windowHandle()->winId(), 0, 16);
    }

    void refuse()
    {
        closeSession();
        m_state = State::None;
        Q_EMIT refused();
    }

    void closeSession()
    {
        if (!m_request.isEmpty()) {
            m_bus.disconnect(Service, m_request, RequestInterface, QStringLiteral("Response"), this,
                             SLOT(requestAnswered(uint, QVariantMap)));
            m_request.clear();
        }
        if (m_session.isEmpty())
            return;
        m_bus.call(QDBusMessage::createMethodCall(Service, m_session, SessionInterface, QStringLiteral("Close")),
                   QDBus::NoBlock);
        m_session.clear();
    }

    QDBusConnection m_bus;
    State m_state = State::None;
    QString m_trigger;
    QString m_shortcutId;
    QString m_request;
    QString m_session;
    uint m_requests = 0;
};

// Whether the session's desktop portal has global shortcuts: asked once per process, without waiting
// for the answer, since the portal starts on demand and may take seconds to answer, or never do.
class PortalProbe : public QObject
{
    Q_OBJECT
public:
    explicit PortalProbe(QObject *parent)
        : QObject(parent)
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            m_answer = PortalGlobalShortcuts::Missing;
            return;
        }
        // A frontend without global shortcuts, or whose desktop has none, does not have the interface's
        // version.
        QDBusMessage get = QDBusMessage::createMethodCall(
            Service, DesktopPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get.setArguments({ShortcutsInterface, QStringLiteral("version")});
        auto *call = new QDBusPendingCallWatcher(bus.asyncCall(get, 10000), this);
        connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *reply) {
            reply->deleteLater();
            m_answer = reply->isError() ? PortalGlobalShortcuts::Missing : PortalGlobalShortcuts::Available;
            Q_EMIT answered();
        });
    }

    PortalGlobalShortcuts answer() const { return m_answer; }

Q_SIGNALS:
    void answered();

private:
    PortalGlobalShortcuts m_answer = PortalGlobalShortcuts::Pending;
};

} // namespace

PortalGlobalShortcuts PortalGlobalShortcutsAnswer(QObject *receiver, const std::function<void()> &whenAnswered)
{
    static QPointer<PortalProbe> probe;
    if (!probe)
        probe = new PortalProbe(QCoreApplication::instance());
    if (probe->answer() == PortalGlobalShortcuts::Pending && receiver)
        QObject::connect(probe, &PortalProbe::answered, receiver, whenAnswered, Qt::SingleShotConnection);
    return probe->answer();
}

GlobalHotKey *CreatePortalGlobalHotKey(QObject *parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return nullptr;
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<PortalShortcuts>();
    return new PortalGlobalHotKey(parent);
}

#include "GlobalHotKey_portal.moc"
