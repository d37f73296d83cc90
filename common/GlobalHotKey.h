#pragma once

#include <QObject>

// A system-wide hot key: one key with its modifiers, reported through activated() whichever window has
// the focus. Registering a new key releases the previous one. Where the platform has no such service
// (Wayland, the offscreen platform) registration fails and nothing else happens.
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
    // no global hot keys or another program holds the combination; nothing stays registered then.
    virtual bool registerKey(quint16 virtualKey, Modifiers modifiers) = 0;
    virtual void unregisterKey() = 0;
    virtual bool isRegistered() const = 0;

    // The identifier of the hot key, the same for every registration: the X atom "ZorvekHotKey" on X11;
    // 0 where the platform has no global hot keys.
    virtual quint32 identifier() const = 0;

Q_SIGNALS:
    void activated();

protected:
    using QObject::QObject;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(GlobalHotKey::Modifiers)
