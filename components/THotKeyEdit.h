#pragma once

#include <QLineEdit>

// The hot-key field: shows the shortcut text of the keys the user presses (the modifiers while they go
// down, then the whole combination) and keeps the last complete combination as a shortcut value.
// AltGr is taken as Ctrl+Alt, and a key is known by its place in the active keyboard layout, as
// Windows does. Backspace or Delete alone clear it. A key without modifiers or with Shift alone is taken without its
// modifiers, as the system's hot-key control does with no replacement modifiers. Every key it sees,
// Tab included, stays with it.
class THotKeyEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit THotKeyEdit(QWidget *parent = nullptr);

    quint16 hotKey() const { return m_hotKey; }
    void setHotKey(quint16 shortCut);

Q_SIGNALS:
    void hotKeyChanged(quint16 shortCut);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showModifiers(quint16 held);
    quint16 heldBits(Qt::KeyboardModifiers modifiers) const;

    quint16 m_hotKey = 0;
    bool m_typing = false; // modifiers are down and no key has come yet
    bool m_altGr = false;
};
