#pragma once

#include <QObject>

// A system-wide hot key: one key with its modifiers, reported through activated() whichever window has
// the focus. Registering a new key releases the previous one. On X11 keys are grabbed on the X server; in a
// Wayland session they go through the desktop portal's global shortcuts where it has them, and otherwise
// through the X grab, which sees keys only while one of the program's own windows has the focus. Where the
// platform has no such service (the offscreen platform) registration fails and nothing else happens.
class GlobalHotKey : public QObject
{
    Q_OBJECT
public:
    // The modifier flags of the system's hot-key call.
    enum Modifier { ModAlt = 0x1, ModControl = 0x2, ModShift = 0x4 };
    Q_DECLARE_FLAGS(Modifiers, Modifier)

    // The implementation for the running platform, owned by `parent`.
    static GlobalHotKey *create(QObject *parent);

    // The flags of a shortcut value's modifier bits.
    static Modifiers modifiersOf(quint16 shortCut);

    // `virtualKey` is a virtual-key code (0x08 to 0xFF). False when the key is unknown, the platform has
    // no global hot keys or another program holds the combination; nothing stays registered then. Where
    // the desktop decides later (the portal may ask the user first), true means the request is on its way
    // and refused() reports a later refusal.
    virtual bool registerKey(quint16 virtualKey, Modifiers modifiers) = 0;
    virtual void unregisterKey() = 0;
    virtual bool isRegistered() const = 0;

    // True when a registered key arrives whichever application has the focus; false where it can only
    // come while one of the program's own windows has it (an X grab under Wayland).
    virtual bool deliversFromOtherApplications() const = 0;

    // The identifier of the hot key, the same for every registration: the X atom "ZorvekHotKey" on X11;
    // 0 where the platform has no global hot keys.
    virtual quint32 identifier() const = 0;

Q_SIGNALS:
    void activated();
    // A registration that registerKey() accepted was refused afterwards; nothing is registered now.
    void refused();
    // A registration in force was lost (the portal went away, or after a layout change another client
    // holds the key); nothing is registered now.
    void lost();

protected:
    using QObject::QObject;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(GlobalHotKey::Modifiers)
