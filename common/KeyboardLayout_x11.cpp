/*
 * Asks the X server for the core keyboard's keymap and current state through libxkbcommon, and
 * turns each named key into a LayoutKey for the KeyboardLayout constructor. The steps depend on
 * each other: connection, XKB extension, device, keymap, state, active group. When one of them
 * fails, the result is an empty layout. The xkb objects are released on every return path by their
 * smart pointers.
 */
#include "KeyboardLayout.h"

#include <QGuiApplication>
#include <memory>
#include <xkbcommon/xkbcommon-x11.h>

namespace {

// Carries the unref function as a template argument, so the deleter has no state and each
// unique_ptr gives back one reference.
template<typename T, void (*Free)(T *)> struct Deleter
{
    void operator()(T *p) const { Free(p); }
};
using Context = std::unique_ptr<xkb_context, Deleter<xkb_context, xkb_context_unref>>;
using Keymap = std::unique_ptr<xkb_keymap, Deleter<xkb_keymap, xkb_keymap_unref>>;
using State = std::unique_ptr<xkb_state, Deleter<xkb_state, xkb_state_unref>>;

quint32 keysymAt(xkb_keymap *keymap, xkb_keycode_t keycode, xkb_layout_index_t group, xkb_level_index_t level)
{
    // Gives 0 for a level the key lacks and also for a level with several keysyms, since a
    // LayoutKey holds one per level.
    const xkb_keysym_t *syms = nullptr;
    return xkb_keymap_key_get_syms_by_level(keymap, keycode, group, level, &syms) == 1 ? syms[0] : 0;
}

} // namespace

// Read from the X server each time: the layout may have changed since the last call.
KeyboardLayout KeyboardLayout::active()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return {};
    // The extension has to be set up on this connection before the other xkb_x11 calls can use it.
    if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
        return {};
    const int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    // The keymap comes from the server, so the context needs neither include paths nor names from
    // the environment.
    const Context context(
        xkb_context_new(xkb_context_flags(XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES)));
    if (device < 0 || !context)
        return {};
    const Keymap keymap(xkb_x11_keymap_new_from_device(context.get(), connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap)
        return {};
    const State state(xkb_x11_state_new_from_device(keymap.get(), connection, device));
    if (!state)
        return {};
    const xkb_layout_index_t active = xkb_state_serialize_layout(state.get(), XKB_STATE_LAYOUT_EFFECTIVE);

    QList<LayoutKey> keys;
    const xkb_keycode_t last = xkb_keymap_max_keycode(keymap.get());
    for (xkb_keycode_t keycode = xkb_keymap_min_keycode(keymap.get()); keycode <= last; ++keycode) {
        const xkb_layout_index_t groups = xkb_keymap_num_layouts_for_key(keymap.get(), keycode);
        const char *name = xkb_keymap_key_get_name(keymap.get(), keycode);
        // Zero groups would make the modulo below divide by zero. With group 1 active, a key that
        // has a single group gets 1 % 1 = 0, its only one.
        if (groups == 0 || !name)
            continue;
        // A key with fewer groups than the keymap wraps the active one around, as the server does.
        const xkb_layout_index_t group = active % groups;
        // The name belongs to the keymap, which is released on return, so QByteArray takes its own
        // copy.
        keys.append({keycode, QByteArray(name), keysymAt(keymap.get(), keycode, group, 0),
                     keysymAt(keymap.get(), keycode, group, 1)});
    }
    return KeyboardLayout(keys);
}
