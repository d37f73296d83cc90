#include "GlobalHotKey.h"
#include "THotKeyEdit.h"

#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
// xkb.h names a field "explicit", which C++ does not allow.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace {

// Modifier masks of the test desktop's standard keymap.
constexpr uint16_t CtrlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
constexpr uint16_t NumLock = XCB_MOD_MASK_2;
constexpr quint16 KeyQ = 0x51, KeyW = 0x57, KeyE = 0x45;
const GlobalHotKey::Modifiers CtrlAltMods = GlobalHotKey::ModControl | GlobalHotKey::ModAlt;

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool xdotoolKey(const QString &keys)
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
}

// Another X client, on a connection of its own.
class OtherClient
{
public:
    OtherClient()
        : m_connection(xcb_connect(nullptr, nullptr))
        , m_root(xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root)
    {
    }
    ~OtherClient() { xcb_disconnect(m_connection); }

    xcb_keycode_t keycode(xcb_keysym_t keysym)
    {
        xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(m_connection);
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, keysym);
        const xcb_keycode_t code = codes ? codes[0] : 0;
        std::free(codes);
        xcb_key_symbols_free(symbols);
        return code;
    }

    bool grab(xcb_keycode_t keycode, uint16_t modifiers)
    {
        const auto cookie = xcb_grab_key_checked(m_connection, 1, m_root, modifiers, keycode, XCB_GRAB_MODE_ASYNC,
                                                 XCB_GRAB_MODE_ASYNC);
        xcb_generic_error_t *error = xcb_request_check(m_connection, cookie);
        std::free(error);
        return error == nullptr;
    }

    void ungrab(xcb_keycode_t keycode, uint16_t modifiers)
    {
        xcb_ungrab_key(m_connection, keycode, m_root, modifiers);
        xcb_aux_sync();
    }

    // Locks the keyboard to a group of its keymap, as a layout switcher does.
    bool lockGroup(uint8_t group)
    {
        std::free(xcb_xkb_use_extension_reply(m_connection, xcb_xkb_use_extension(m_connection, 1, 0), nullptr));
        const auto cookie
            = xcb_xkb_latch_lock_state_checked(m_connection, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1, group, 0, 0, 0);
        xcb_generic_error_t *error = xcb_request_check(m_connection, cookie);
        std::free(error);
        return error == nullptr;
    }

    // True when the combination is free: grabbing it works (and is undone at once).
    bool isFree(xcb_keycode_t keycode, uint16_t modifiers)
    {
        if (!grab(keycode, modifiers))
            return false;
        ungrab(keycode, modifiers);
        return true;
    }

private:
    void xcb_aux_sync()
    {
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root;
};

// Restores a keyboard mapping changed by a test.
struct XmodmapRestore
{
    QStringList expressions;
    ~XmodmapRestore()
    {
        for (const QString &e : std::as_const(expressions))
            run(QStringLiteral("xmodmap"), {QStringLiteral("-e"), e});
    }
};

// Another keyboard layout for the length of a test, then the desktop's own again.
class LayoutSwitch
{
public:
    bool set(const QString &layout) { return run(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), layout}); }
    ~LayoutSwitch()
    {
        const QString state = qEnvironmentVariable("ZORVEK_DESKTOP_STATE");
        if (state.isEmpty())
            run(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QStringLiteral("us")});
        else
            run(qEnvironmentVariable("ZORVEK_SOURCE_DIR") + QStringLiteral("/tests/env/desktop.sh"),
                {QStringLiteral("reset-keyboard"), state});
    }
};

} // namespace

// The global hot key on a real X server, pressed with xdotool (XTest), against other X clients.
class TestGlobalHotKey : public QObject
{
    Q_OBJECT
    GlobalHotKey *m_hotKey = nullptr;

    bool isX11() const { return QGuiApplication::platformName() == QLatin1String("xcb"); }

    // Presses `keys` and tells whether the hot key fired; a press that should not fire gets less time.
    bool fires(const QString &keys, int timeout = 3000)
    {
        QSignalSpy spy(m_hotKey, &GlobalHotKey::activated);
        if (!xdotoolKey(keys))
            return false;
        return spy.wait(timeout) && spy.count() == 1;
    }

private Q_SLOTS:
    void init() { m_hotKey = GlobalHotKey::create(this); }
    void cleanup()
    {
        delete m_hotKey;
        m_hotKey = nullptr;
    }

    void withoutX11RegistrationFails()
    {
        if (isX11())
            QSKIP("has an X connection");
        QCOMPARE(m_hotKey->identifier(), 0u);
        QVERIFY(!m_hotKey->registerKey(KeyQ, CtrlAltMods));
        QVERIFY(!m_hotKey->isRegistered());
        m_hotKey->unregisterKey();
    }

    void pressFires_data()
    {
        QTest::addColumn<QString>("lock");
        QTest::newRow("no lock") << QString();
        QTest::newRow("NumLock") << QStringLiteral("Num_Lock");
        QTest::newRow("CapsLock") << QStringLiteral("Caps_Lock");
    }
    void pressFires()
    {
        if (!isX11())
            QSKIP("needs the X desktop");
        QFETCH(QString, lock);
        QVERIFY(m_hotKey->identifier() != 0);
        QVERIFY(m_hotKey->registerKey(KeyQ, CtrlAltMods));
        QVERIFY(m_hotKey->isRegistered());
        if (!lock.isEmpty())
            QVERIFY(xdotoolKey(lock));
        const bool fired = fires(QStringLiteral("ctrl+alt+q"));
        if (!lock.isEmpty())
            QVERIFY(xdotoolKey(lock)); // back off
        QVERIFY(fired);
        QVERIFY(!fires(QStringLiteral("ctrl+q"), 500));
    }

    void unregisterReleases()
    {
        if (!isX11())
            QSKIP("needs the X desktop");
        OtherClient other;
        const xcb_keycode_t e = other.keycode('e');
        QVERIFY(m_hotKey->registerKey(KeyE, CtrlAltMods));
        QVERIFY(!other.isFree(e, CtrlAlt));
        QVERIFY(!other.isFree(e, CtrlAlt | NumLock));
        m_hotKey->unregisterKey();
        QVERIFY(!m_hotKey->isRegistered());
        // The ungrab is only flushed, not a round trip: another client sees it a moment later.
        QTRY_VERIFY_WITH_TIMEOUT(other.isFree(e, CtrlAlt), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(other.isFree(e, CtrlAlt | NumLock), 2000);
        QVERIFY(!fires(QStringLiteral("ctrl+alt+e"), 500));
        // Registering again works, and a new key replaces the old one.
        QVERIFY(m_hotKey->registerKey(KeyE, CtrlAltMods));
        QVERIFY(m_hotKey->registerKey(KeyQ, CtrlAltMods));
        QTRY_VERIFY_WITH_TIMEOUT(other.isFree(e, CtrlAlt), 2000);
        QVERIFY(fires(QStringLiteral("ctrl+alt+q")));
    }

    void takenByAnotherClient_data()
    {
        QTest::addColumn<uint16_t>("heldModifiers");
        QTest::newRow("same combination") << CtrlAlt;
        QTest::newRow("only its NumLock form") << uint16_t(CtrlAlt | NumLock);
    }
    void takenByAnotherClient()
    {
        if (!isX11())
            QSKIP("needs the X desktop");
        QFETCH(uint16_t, heldModifiers);
        OtherClient other;
        const xcb_keycode_t w = other.keycode('w');
        QVERIFY(w != 0);
        QVERIFY(other.grab(w, heldModifiers));
        QVERIFY(!m_hotKey->registerKey(KeyW, CtrlAltMods));
        QVERIFY(!m_hotKey->isRegistered());
        other.ungrab(w, heldModifiers);
        // None of the grabs that were made stays behind.
        OtherClient third;
        QTRY_VERIFY_WITH_TIMEOUT(third.isFree(w, CtrlAlt), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(third.isFree(w, CtrlAlt | NumLock), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(third.isFree(w, CtrlAlt | XCB_MOD_MASK_LOCK), 2000);
        QVERIFY(m_hotKey->registerKey(KeyW, CtrlAltMods));
        QVERIFY(fires(QStringLiteral("ctrl+alt+w")));
    }

    void unknownKeyFails()
    {
        if (!isX11())
            QSKIP("needs the X desktop");
        QVERIFY(!m_hotKey->registerKey(0, {}));
        QVERIFY(!m_hotKey->registerKey(0x07, CtrlAltMods));
        QVERIFY(!m_hotKey->isRegistered());
    }

    // The keyboard mapping moves q to another keycode: the hot key follows it.
    void followsMappingChange()
    {
        if (!isX11())
            QSKIP("needs the X desktop");
        OtherClient other;
        const xcb_keycode_t q = other.keycode('q');
        const xcb_keycode_t w = other.keycode('w');
        QVERIFY(q != 0 && w != 0);
        QVERIFY(m_hotKey->registerKey(KeyQ, CtrlAltMods));
        QVERIFY(!other.isFree(q, CtrlAlt));

        XmodmapRestore restore {{QStringLiteral("keycode %1 = q Q").arg(q), QStringLiteral("keycode %1 = w W").arg(w)}};
        QVERIFY(run(QStringLiteral("xmodmap"),
                    {QStringLiteral("-e"), QStringLiteral("keycode %1 = w W").arg(q), QStringLiteral("-e"),
                     QStringLiteral("keycode %1 = q Q").arg(w)}));
        QTRY_VERIFY(other.isFree(q, CtrlAlt)); // the old keycode is let go
        QVERIFY(!other.isFree(w, CtrlAlt));
        QVERIFY(fires(QStringLiteral("ctrl+alt+q")));
    }

    // Keys typed into the hot-key field on other layouts give the codes Windows gives them, and the
    // captured combination registers on the key it was typed on.
    void layoutsCaptureAndGrab_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::newRow("AZERTY 1/&") << QStringLiteral("fr") << QStringLiteral("ctrl+alt+ampersand")
                                    << QStringLiteral("Ctrl+Alt+1");
        QTest::newRow("AZERTY A") << QStringLiteral("fr") << QStringLiteral("ctrl+alt+a")
                                  << QStringLiteral("Ctrl+Alt+A");
        QTest::newRow("AZERTY M") << QStringLiteral("fr") << QStringLiteral("ctrl+alt+m")
                                  << QStringLiteral("Ctrl+Alt+M");
        QTest::newRow("AZERTY AltGr+2 (~)")
            << QStringLiteral("fr") << QStringLiteral("ISO_Level3_Shift+eacute") << QStringLiteral("Ctrl+Alt+2");
        QTest::newRow("QWERTZ Z") << QStringLiteral("de") << QStringLiteral("ctrl+alt+z")
                                  << QStringLiteral("Ctrl+Alt+Z");
        QTest::newRow("QWERTZ AltGr+Q (@)")
            << QStringLiteral("de") << QStringLiteral("ISO_Level3_Shift+q") << QStringLiteral("Ctrl+Alt+Q");
        QTest::newRow("QWERTZ Shift+AltGr+7")
            << QStringLiteral("de") << QStringLiteral("shift+ISO_Level3_Shift+7") << QStringLiteral("Shift+Ctrl+Alt+7");
    }
    void layoutsCaptureAndGrab()
    {
        if (!isX11())
            QSKIP("needs the X desktop");
        QFETCH(QString, layout);
        QFETCH(QString, keys);
        QFETCH(QString, text);
        LayoutSwitch layoutSwitch;
        QVERIFY(layoutSwitch.set(layout));
        QWidget window;
        auto *edit = new THotKeyEdit(&window);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        QVERIFY(xdotoolKey(keys));
        QTRY_COMPARE(edit->text(), text);
        const quint16 value = edit->hotKey();
        QVERIFY(m_hotKey->registerKey(value & 0xff, GlobalHotKey::modifiersOf(value)));
        QVERIFY(fires(keys));
    }

    // A layout change while registered moves the grab to the key that now carries the code.
    void followsLayoutChange()
    {
        if (!isX11())
            QSKIP("needs the X desktop");
        OtherClient other;
        const xcb_keycode_t usQ = other.keycode('q');
        const xcb_keycode_t usA = other.keycode('a');
        QVERIFY(usQ != 0 && usA != 0);
        QVERIFY(m_hotKey->registerKey(KeyQ, CtrlAltMods));
        QVERIFY(!other.isFree(usQ, CtrlAlt));
        LayoutSwitch layoutSwitch;
        QVERIFY(layoutSwitch.set(QStringLiteral("fr"))); // AZERTY: A and Q change places
        QTRY_VERIFY(other.isFree(usQ, CtrlAlt));
        QVERIFY(!other.isFree(usA, CtrlAlt));
        QVERIFY(m_hotKey->isRegistered());
        QVERIFY(fires(QStringLiteral("ctrl+alt+q")));
        QVERIFY(!fires(QStringLiteral("ctrl+alt+a"), 500));
    }

    // Switching between the groups of a two-layout keymap moves the grab as well.
    void followsGroupSwitch()
    {
        if (!isX11())
            QSKIP("needs the X desktop");
        OtherClient other;
        const xcb_keycode_t usQ = other.keycode('q');
        const xcb_keycode_t usA = other.keycode('a');
        LayoutSwitch layoutSwitch;
        QVERIFY(layoutSwitch.set(QStringLiteral("us,fr")));
        QVERIFY(m_hotKey->registerKey(KeyQ, CtrlAltMods));
        QTRY_VERIFY(!other.isFree(usQ, CtrlAlt));
        QVERIFY(other.lockGroup(1));
        QTRY_VERIFY(other.isFree(usQ, CtrlAlt));
        QVERIFY(!other.isFree(usA, CtrlAlt));
        QVERIFY(other.lockGroup(0));
        QTRY_VERIFY(other.isFree(usA, CtrlAlt));
        QVERIFY(!other.isFree(usQ, CtrlAlt));
        QVERIFY(m_hotKey->isRegistered());
    }

    // The mapping moves q onto a keycode another client already holds with the same modifiers: the hot
    // key cannot follow, lets go of everything, and says it is not registered.
    void mappingChangeOntoATakenKey()
    {
        if (!isX11())
            QSKIP("needs the X desktop");
        OtherClient other;
        const xcb_keycode_t q = other.keycode('q');
        const xcb_keycode_t w = other.keycode('w');
        QVERIFY(q != 0 && w != 0);
        QVERIFY(m_hotKey->registerKey(KeyQ, CtrlAltMods));
        QVERIFY(other.grab(w, CtrlAlt));

        XmodmapRestore restore {{QStringLiteral("keycode %1 = q Q").arg(q), QStringLiteral("keycode %1 = w W").arg(w)}};
        QVERIFY(run(QStringLiteral("xmodmap"),
                    {QStringLiteral("-e"), QStringLiteral("keycode %1 = w W").arg(q), QStringLiteral("-e"),
                     QStringLiteral("keycode %1 = q Q").arg(w)}));
        QTRY_VERIFY(other.isFree(q, CtrlAlt));
        QTRY_VERIFY(!m_hotKey->isRegistered());
        other.ungrab(w, CtrlAlt);
    }
};

QTEST_MAIN(TestGlobalHotKey)
#include "tst_globalhotkey.moc"
