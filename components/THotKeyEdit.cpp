#include "THotKeyEdit.h"

#include "KeyboardLayout.h"
#include "ShortCut.h"
#include "VirtualKeys.h"

#include <QKeyEvent>

namespace {

quint16 modifierBits(Qt::KeyboardModifiers modifiers)
{
    quint16 bits = 0;
    if (modifiers & Qt::ShiftModifier)
        bits |= scShift;
    if (modifiers & Qt::ControlModifier)
        bits |= scCtrl;
    if (modifiers & Qt::AltModifier)
        bits |= scAlt;
    return bits;
}

// The bit of a modifier key itself; 0 for other keys.
quint16 modifierKeyBit(int key)
{
    switch (key) {
    case Qt::Key_Shift:
        return scShift;
    case Qt::Key_Control:
        return scCtrl;
    case Qt::Key_Alt:
        return scAlt;
    default:
        return 0;
    }
}

// Keys that change the keyboard's state but are no key of a combination.
bool isIgnoredKey(int key)
{
    switch (key) {
    case Qt::Key_Meta:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
    case Qt::Key_unknown:
        return true;
    default:
        return false;
    }
}

} // namespace

THotKeyEdit::THotKeyEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setReadOnly(true);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setFocusPolicy(Qt::StrongFocus);
}

void THotKeyEdit::setHotKey(quint16 shortCut)
{
    m_typing = false;
    const bool changed = shortCut != m_hotKey;
    m_hotKey = shortCut;
    setText(ShortCutToText(shortCut));
    if (changed)
        Q_EMIT hotKeyChanged(shortCut);
}

void THotKeyEdit::showModifiers(quint16 held)
{
    m_typing = held != 0;
    setText(m_typing ? ShortCutModifierText(held) : ShortCutToText(m_hotKey));
}

bool THotKeyEdit::event(QEvent *event)
{
    // Claimed before shortcuts and focus moves (Tab) can take them.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent *>(event));
        return true;
    }
    return QLineEdit::event(event);
}

// AltGr counts as Ctrl+Alt, which is what it sends on Windows.
quint16 THotKeyEdit::heldBits(Qt::KeyboardModifiers modifiers) const
{
    return quint16(modifierBits(modifiers) | (m_altGr ? scCtrl | scAlt : 0));
}

void THotKeyEdit::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    const int key = event->key();
    if (key == Qt::Key_AltGr)
        m_altGr = true;
    const quint16 held = heldBits(event->modifiers());
    if (key == Qt::Key_AltGr) {
        showModifiers(held);
        return;
    }
    if (const quint16 bit = modifierKeyBit(key)) {
        showModifiers(held | bit);
        return;
    }
    // The key's place in the active layout tells letters, digits and punctuation, whatever symbol the
    // layout and the held modifiers make of it (AZERTY's unshifted digit row, AltGr symbols).
    quint8 virtualKey = KeyboardLayout::active().virtualKeyOf(event->nativeScanCode());
    if (virtualKey == 0 && isIgnoredKey(key))
        return;
    if (held == 0 && (key == Qt::Key_Backspace || key == Qt::Key_Delete)) {
        setHotKey(0);
        return;
    }
    if (virtualKey == 0)
        virtualKey = VirtualKeyFromQtKey(key, event->modifiers());
    if (virtualKey == 0 || VirtualKeyName(virtualKey).isEmpty())
        return;
    // Invalid combinations (no modifier, Shift alone) get the replacement modifiers, which are none.
    const quint16 modifiers = (held == 0 || held == scShift) ? 0 : held;
    setHotKey(quint16(modifiers | virtualKey));
}

void THotKeyEdit::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
    if (event->key() == Qt::Key_AltGr)
        m_altGr = false;
    if (!m_typing)
        return;
    const quint16 bit = modifierKeyBit(event->key());
    showModifiers(quint16(heldBits(event->modifiers()) & ~bit));
}

void THotKeyEdit::focusOutEvent(QFocusEvent *event)
{
    m_altGr = false;
    if (m_typing)
        showModifiers(0);
    QLineEdit::focusOutEvent(event);
}
