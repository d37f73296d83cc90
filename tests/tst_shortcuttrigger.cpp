#include "GlobalHotKey_p.h"
#include "ShortCut.h"
#include "ShortcutTrigger.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The desktop portal's object, served on a session bus of the test's own: it holds its answer to the
// question whether it has global shortcuts until the test gives it, and lists the other calls it gets.
class HeldPortal : public QDBusVirtualObject
{
public:
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &) override
    {
        message.setDelayedReply(true);
        if (message.member() == QLatin1String("Get"))
            probes.append(message);
        else
            calls.append(message.member());
        return true;
    }
    QString introspect(const QString &) const override { return {}; }

    QList<QDBusMessage> probes;
    QStringList calls;
};

} // namespace

// Stored boss-key values against the trigger strings the desktop portal is asked for.
class TestShortcutTrigger : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void trigger_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("letter, lower-case keysym") << (scCtrl | scAlt | 'Q') << "CTRL+ALT+q";
        QTest::newRow("every modifier, fixed order") << (scShift | scCtrl | scAlt | 'Z') << "CTRL+ALT+SHIFT+z";
        QTest::newRow("digit") << (scAlt | '1') << "ALT+1";
        QTest::newRow("function key alone") << 0x7b << "F12";
        QTest::newRow("keypad digit") << (scCtrl | 0x65) << "CTRL+KP_5";
        QTest::newRow("named key") << (scShift | 0x20) << "SHIFT+space";
        QTest::newRow("punctuation") << (scCtrl | 0xba) << "CTRL+semicolon";
        QTest::newRow("arrow") << (scAlt | 0x25) << "ALT+Left";
    }

    void trigger()
    {
        QFETCH(int, value);
        QFETCH(QString, trigger);
        QCOMPARE(ShortcutTrigger(value & ~scModifiers, GlobalHotKey::modifiersOf(quint16(value))), trigger);
    }

    void noKey()
    {
        QCOMPARE(ShortcutTrigger(0, GlobalHotKey::ModControl), QString());
        QCOMPARE(ShortcutTrigger(0x100, {}), QString());
        QCOMPARE(ShortcutTrigger(0x07, {}), QString()); // a code without a key
    }

    // In a Wayland session the portal is asked once per process whether it has global shortcuts, and not
    // waited for: it starts on demand and may take seconds. A key asked for meanwhile is taken at once and
    // goes to the portal when it has answered.
    void portalAskedOnceWithoutWaiting()
    {
        QTemporaryDir dir;
        QFile config(dir.filePath(QStringLiteral("bus.conf")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(
            QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                           "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\"><busconfig>"
                           "<type>session</type><listen>unix:dir=%1</listen><policy context=\"default\">"
                           "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                           "<allow own=\"*\"/></policy></busconfig>")
                .arg(dir.path())
                .toUtf8());
        config.close();
        QProcess daemon;
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                      QStringLiteral("--print-address=1")});
        QTRY_VERIFY(daemon.canReadLine());
        const QByteArray address = daemon.readLine().trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        qputenv("WAYLAND_DISPLAY", "wayland-zorvek-test");

        HeldPortal portal;
        {
            QDBusConnection peer = QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("portal"));
            QVERIFY(peer.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal));
            QVERIFY(peer.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

            QObject owner;
            const auto ctrlAlt = GlobalHotKey::ModControl | GlobalHotKey::ModAlt;
            GlobalHotKey *first = GlobalHotKey::create(&owner);
            QVERIFY(first->registerKey('Q', ctrlAlt));
            QVERIFY(first->isRegistered());
            GlobalHotKey *second = GlobalHotKey::create(&owner);
            QTRY_COMPARE(portal.probes.size(), 1);

            peer.send(portal.probes.first().createReply(QVariant::fromValue(QDBusVariant(1u))));
            QTRY_COMPARE(portal.calls, QStringList {QStringLiteral("CreateSession")});
            QVERIFY(second->registerKey('E', ctrlAlt));
            QTRY_COMPARE(portal.calls.size(), 2);
            QVERIFY(GlobalHotKey::create(&owner)->registerKey('W', ctrlAlt));
            QTRY_COMPARE(portal.calls.size(), 3);
            // Every later call of the hot keys came after any second question would have.
            QCOMPARE(portal.probes.size(), 1);
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
    }
};

QTEST_GUILESS_MAIN(TestShortcutTrigger)
#include "tst_shortcuttrigger.moc"
