/*
 * Turns a virtual key and its modifiers into passive X key grabs and reports matching presses
 * through activated(). Registration looks up the keycodes and the modifier bits, grabs each
 * combination on each root window, and records what was granted. The native event filter then
 * compares incoming key events with those records. The same filter watches for keyboard changes,
 * which queue one regrab; if that fails, lost() is emitted. The recorded grabs, base masks and
 * lock mask are set together by grabAll(), and matching depends on their agreeing.
 */
#include "GlobalHotKey.h"
#include "GlobalHotKey_p.h"
#include "KeyboardLayout.h"
#include "VirtualKeys.h"
#include "X11Connection.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QList>
#include <QMetaObject>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
// xkb.h names a field "explicit", which C++ does not allow.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace {

// X keysym values, which modifierBits() compares with the keys found in the modifier map.
constexpr xcb_keysym_t XK_Num_Lock = 0xff7f;
constexpr xcb_keysym_t XK_Caps_Lock = 0xffe5;
constexpr xcb_keysym_t XK_Scroll_Lock = 0xff14;
constexpr xcb_keysym_t XK_Alt_L = 0xffe9;
constexpr xcb_keysym_t XK_Alt_R = 0xffea;
constexpr xcb_keysym_t XK_Meta_L = 0xffe7;
constexpr xcb_keysym_t XK_Meta_R = 0xffe8;
constexpr xcb_keysym_t XK_ISO_Level3_Shift = 0xfe03;
constexpr xcb_keysym_t XK_Mode_switch = 0xff7e;

// What the modifier map says about the modifier bits.
struct ModifierBits
{
    // Not zero once modifierBits() has run, since it falls back to Meta's bits and then to Mod1.
    uint16_t alt = 0;
    // Zero when no key in the modifier map gives AltGr; grabAll() then adds no AltGr variant.
    uint16_t altGr = 0;
    QList<uint16_t> locks; // each lock whose state must not matter
};

// The hot key as passive key grabs on the root windows of Qt's own X connection. A grab another client
// already holds is refused with BadAccess, which tells "taken by another program".
class X11GlobalHotKey : public GlobalHotKey, public QAbstractNativeEventFilter
{
public:
    X11GlobalHotKey(xcb_connection_t *connection, bool global, QObject *parent)
        : GlobalHotKey(parent)
        , m_connection(connection)
        , m_global(global)
    {
        // Key grabs belong to a window, so the root of each screen is needed to cover them all.
        for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem; xcb_screen_next(&it))
            m_roots.append(it.data->root);
        static const char AtomName[] = "ZorvekHotKey";
        // The length leaves out the terminating NUL. The 0 asks the server to create the atom if
        // it does not exist yet. Both requests go out before either reply is awaited, which saves
        // a round trip.
        const auto atomCookie = xcb_intern_atom(connection, 0, sizeof AtomName - 1, AtomName);
        static const char Xkb[] = "XKEYBOARD";
        const auto xkbCookie = xcb_query_extension(connection, sizeof Xkb - 1, Xkb);
        if (auto *reply = xcb_intern_atom_reply(connection, atomCookie, nullptr)) {
            m_atom = reply->atom;
            std::free(reply);
        }
        if (auto *reply = xcb_query_extension_reply(connection, xkbCookie, nullptr)) {
            // Extension event codes are assigned by the server, so the XKB one has to be asked
            // for.
            if (reply->present)
                m_xkbEvent = reply->first_event;
            std::free(reply);
        }
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~X11GlobalHotKey() override
    {
        // The filter goes first, so no event reaches an object that is being taken apart.
        QCoreApplication::instance()->removeNativeEventFilter(this);
        ungrabAll();
        if (m_symbols)
            xcb_key_symbols_free(m_symbols);
    }

    bool registerKey(quint16 virtualKey, Modifiers modifiers) override
    {
        // Drops the previous grabs before the key fields change, so m_grabs never mixes two hot
        // keys. If the new key is refused, the old one is not restored.
        unregisterKey();
        m_virtualKey = virtualKey;
        m_modifiers = modifiers;
        m_registered = grabAll();
        return m_registered;
    }

    void unregisterKey() override
    {
        ungrabAll();
        m_registered = false;
    }

    bool isRegistered() const override { return m_registered; }
    bool deliversFromOtherApplications() const override { return m_global; }
    quint32 identifier() const override { return m_atom; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The top bit marks events sent by another client with SendEvent; masking it off leaves
        // the plain event type.
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
            const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
            // A key event that does not match stays with Qt as ordinary input.
            if (!isOurs(key))
                return false;
            if (type == XCB_KEY_PRESS)
                Q_EMIT activated();
            // Both the press and the release are kept from Qt, though only the press emits the
            // signal.
            return true;
        }
        // Qt's connection takes keyboard changes as XKB events; core MappingNotify comes to others. A
        // switch to another group of the keymap is a change of layout too.
        bool xkbChange = false;
        // XKB events share one event code, and the second byte, pad0 in the generic struct, tells
        // them apart. A zero m_xkbEvent means the extension was not found.
        if (m_xkbEvent != 0 && type == m_xkbEvent) {
            const uint8_t xkbType = event->pad0;
            xkbChange = xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY || xkbType == XCB_XKB_MAP_NOTIFY
                || (xkbType == XCB_XKB_STATE_NOTIFY
                    && (reinterpret_cast<const xcb_xkb_state_notify_event_t *>(event)->changed
                        & XCB_XKB_STATE_PART_GROUP_LOCK));
        }
        if (type == XCB_MAPPING_NOTIFY || xkbChange)
            scheduleRegrab();
        // Qt needs the keyboard change too, so it is passed on.
        return false;
    }

private:
    struct Grab
    {
        xcb_window_t root;
        xcb_keycode_t keycode;
        uint16_t modifiers;
    };

    // Allocated on first use and kept until a keyboard change makes scheduleRegrab() free it, so
    // that the next lookup reads the new mapping.
    xcb_key_symbols_t *symbols()
    {
        if (!m_symbols)
            m_symbols = xcb_key_symbols_alloc(m_connection);
        return m_symbols;
    }

    QList<xcb_keycode_t> keycodesOf(xcb_keysym_t keysym)
    {
        QList<xcb_keycode_t> keycodes;
        if (xcb_keycode_t *found = xcb_key_symbols_get_keycode(symbols(), keysym)) {
            // The array ends with XCB_NO_SYMBOL and must be freed by the caller. Repeats are
            // skipped so that a key is not grabbed twice.
            for (xcb_keycode_t *k = found; *k != XCB_NO_SYMBOL; ++k) {
                if (!keycodes.contains(*k))
                    keycodes.append(*k);
            }
            std::free(found);
        }
        return keycodes;
    }

    // Reads which modifier bits carry Alt, AltGr and the locks, because apart from Shift, Lock and
    // Control their meaning depends on the keymap.
    ModifierBits modifierBits()
    {
        ModifierBits bits;
        uint16_t numLock = 0;
        // The Lock bit counts as a lock even if the mapping cannot be read.
        uint16_t capsLock = XCB_MOD_MASK_LOCK;
        uint16_t scrollLock = 0;
        uint16_t meta = 0;
        auto *reply = xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr);
        if (reply) {
            const xcb_keycode_t *keycodes = xcb_get_modifier_mapping_keycodes(reply);
            const int perModifier = reply->keycodes_per_modifier;
            for (int modifier = 0; modifier < 8; ++modifier) {
                for (int i = 0; i < perModifier; ++i) {
                    // The map is eight rows of perModifier keycodes, with 0 in unused places. Row
                    // 3, for example, gives bit 1 << 3 = 0x08, which is Mod1.
                    const xcb_keycode_t keycode = keycodes[modifier * perModifier + i];
                    for (int column = 0; keycode != 0 && column < 4; ++column) {
                        const xcb_keysym_t keysym = xcb_key_symbols_get_keysym(symbols(), keycode, column);
                        const uint16_t bit = uint16_t(1u << modifier);
                        if (keysym == XK_Num_Lock)
                            numLock |= bit;
                        else if (keysym == XK_Caps_Lock)
                            capsLock |= bit;
                        else if (keysym == XK_Scroll_Lock)
                            scrollLock |= bit;
                        else if (keysym == XK_Alt_L || keysym == XK_Alt_R)
                            bits.alt |= bit;
                        else if (keysym == XK_Meta_L || keysym == XK_Meta_R)
                            meta |= bit;
                        else if (keysym == XK_ISO_Level3_Shift || keysym == XK_Mode_switch)
                            bits.altGr |= bit;
                    }
                }
            }
            std::free(reply);
        }
        if (!bits.alt)
            bits.alt = meta ? meta : uint16_t(XCB_MOD_MASK_1);
        for (uint16_t lock : {numLock, capsLock, scrollLock}) {
            // A bit that also serves Alt, AltGr, Shift or Control must not be ignored as a lock,
            // or the hot key would match without that modifier. What is left is added once; a zero
            // or repeated mask would only double the combinations.
            const uint16_t own = lock & ~bits.alt & ~bits.altGr & ~(XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL);
            if (own && !bits.locks.contains(own))
                bits.locks.append(own);
        }
        return bits;
    }

    // Grabs the key with its modifiers and with every combination of the lock modifiers. All or none:
    // when one grab is refused the others are undone.
    // The keys that carry the code in the active layout.
    QList<xcb_keycode_t> keycodesOfVirtualKey()
    {
        // Checked before the casts to quint8 below, which would turn 0x141 into 0x41 and grab a
        // different key.
        if (m_virtualKey == 0 || m_virtualKey > 0xff)
            return {};
        const KeyboardLayout layout = KeyboardLayout::active();
        // Without a known layout the code is translated to a keysym and looked up in the X keymap
        // instead.
        if (layout.isEmpty()) {
            const xcb_keysym_t keysym = VirtualKeyToKeysym(quint8(m_virtualKey));
            return keysym != 0 ? keycodesOf(keysym) : QList<xcb_keycode_t> {};
        }
        QList<xcb_keycode_t> keycodes;
        for (quint32 keycode : layout.keycodesOf(quint8(m_virtualKey))) {
            // Core X keycodes are eight bits wide, so larger ones cannot be grabbed and must not
            // be truncated.
            if (keycode <= 0xff)
                keycodes.append(xcb_keycode_t(keycode));
        }
        return keycodes;
    }

    // Sends a grab for each root, keycode and modifier mask, then collects the results. It returns
    // false with nothing held if the key has no keycode or a single grab is refused. Callers
    // release the earlier grabs first, since this appends to m_grabs.
    bool grabAll()
    {
        const QList<xcb_keycode_t> keycodes = keycodesOfVirtualKey();
        if (keycodes.isEmpty())
            return false;
        const ModifierBits bits = modifierBits();
        uint16_t base = 0;
        if (m_modifiers & ModShift)
            base |= XCB_MOD_MASK_SHIFT;
        if (m_modifiers & ModControl)
            base |= XCB_MOD_MASK_CONTROL;
        if (m_modifiers & ModAlt)
            base |= bits.alt;
        m_baseMasks = {base};
        // Ctrl+Alt also comes as AltGr, as on Windows, where AltGr sends Ctrl+Alt.
        if ((m_modifiers & ModControl) && (m_modifiers & ModAlt) && bits.altGr) {
            // With Alt on Mod1 and AltGr on Mod5, Ctrl+Alt+Shift gives the base masks 0x0d and
            // 0x81.
            m_baseMasks.append(uint16_t((m_modifiers & ModShift ? XCB_MOD_MASK_SHIFT : 0) | bits.altGr));
        }

        QList<uint16_t> combinations;
        for (uint16_t baseMask : std::as_const(m_baseMasks)) {
            // X matches a grab's modifiers exactly, so each lock state needs its own grab. Each
            // bit of subset switches one lock on: base 0x0c with locks 0x10 and 0x02 gives 0x0c,
            // 0x1c, 0x0e and 0x1e.
            for (int subset = 0; subset < (1 << bits.locks.size()); ++subset) {
                uint16_t mask = baseMask;
                for (int i = 0; i < bits.locks.size(); ++i) {
                    if (subset & (1 << i))
                        mask |= bits.locks[i];
                }
                if (!combinations.contains(mask))
                    combinations.append(mask);
            }
        }

        QList<std::pair<Grab, xcb_void_cookie_t>> requests;
        for (xcb_window_t root : std::as_const(m_roots)) {
            for (xcb_keycode_t keycode : keycodes) {
                for (uint16_t mask : std::as_const(combinations)) {
                    // The checked form ties an error to its cookie, where the loop below picks it
                    // up. Asynchronous modes keep the keyboard and pointer from freezing when the
                    // grab activates.
                    const auto cookie = xcb_grab_key_checked(m_connection, 1, root, mask, keycode, XCB_GRAB_MODE_ASYNC,
                                                             XCB_GRAB_MODE_ASYNC);
                    requests.append({Grab {root, keycode, mask}, cookie});
                }
            }
        }
        bool refused = false;
        // Goes on after a refusal, because later grabs may have succeeded and must be recorded for
        // ungrabAll() to undo them.
        for (const auto &[grab, cookie] : std::as_const(requests)) {
            if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
                refused = true;
                std::free(error);
            } else {
                m_grabs.append(grab);
            }
        }
        m_lockMask = 0;
        for (uint16_t lock : bits.locks)
            m_lockMask |= lock;
        if (refused)
            ungrabAll();
        return !refused;
    }

    void ungrabAll()
    {
        for (const Grab &grab : std::as_const(m_grabs))
            xcb_ungrab_key(m_connection, grab.keycode, grab.root, grab.modifiers);
        // xcb buffers requests; without the flush the keys could stay grabbed until something else
        // is sent.
        if (!m_grabs.isEmpty())
            xcb_flush(m_connection);
        m_grabs.clear();
    }

    bool isOurs(const xcb_key_press_event_t *key) const
    {
        // Lock bits are removed before comparing, and 0xff drops the pointer-button and group bits
        // above the eight modifiers. State 0x1c with lock mask 0x12 becomes 0x0c, which matches
        // Ctrl+Alt.
        if (!m_baseMasks.contains(uint16_t(key->state & ~m_lockMask & 0xff)))
            return false;
        for (const Grab &grab : m_grabs) {
            if (grab.keycode == key->detail && grab.root == key->event)
                return true;
        }
        return false;
    }

    // A changed keyboard mapping or layout moves codes to other keycodes: read it again and grab anew,
    // once the burst of change events has been handled.
    void scheduleRegrab()
    {
        // One queued call serves a whole burst of changes.
        if (m_regrabPending)
            return;
        m_regrabPending = true;
        // Queued with this object as context, so the call is dropped if the object is destroyed
        // first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the work, so that a later change can queue another regrab.
                m_regrabPending = false;
                if (m_symbols) {
                    xcb_key_symbols_free(m_symbols);
                    m_symbols = nullptr;
                }
                // A key another client took meanwhile is not ours any more.
                if (m_registered) {
                    ungrabAll();
                    m_registered = grabAll();
                    if (!m_registered)
                        Q_EMIT lost();
                }
            },
            Qt::QueuedConnection);
    }

    // Used here but not closed; it comes from QtXcbConnection().
    xcb_connection_t *m_connection;
    bool m_global;
    QList<xcb_window_t> m_roots;
    xcb_atom_t m_atom = XCB_ATOM_NONE;
    uint8_t m_xkbEvent = 0;
    xcb_key_symbols_t *m_symbols = nullptr;
    quint16 m_virtualKey = 0;
    Modifiers m_modifiers;
    bool m_registered = false;
    bool m_regrabPending = false;
    // Only grabs the server has granted; ungrabAll() releases exactly these.
    QList<Grab> m_grabs;
    // Accepted modifier states without lock bits: the plain mask and, for Ctrl+Alt, possibly the
    // AltGr one.
    QList<uint16_t> m_baseMasks;
    uint16_t m_lockMask = 0;
};

} // namespace

// Passes a missing connection on as null, which sends create() on to its last fallback.
GlobalHotKey *CreateX11GlobalHotKey(QObject *parent, bool global)
{
    xcb_connection_t *connection = QtXcbConnection();
    return connection ? new X11GlobalHotKey(connection, global, parent) : nullptr;
}
