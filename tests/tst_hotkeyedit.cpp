/*
 * Checks a hot-key edit field by feeding it key events and comparing two results: the 16-bit value
 * it keeps and the text it shows. A new window with the field and a second line edit is built
 * before each test function and each data row, and destroyed afterwards, so no key state carries
 * over. Whole presses go through QTest::keyClick; cases that depend on the order of modifier
 * events use send(), which delivers one event at a time.
 */
#include "THotKeyEdit.h"

#include <QApplication>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

// The hot-key field with simulated key presses: what it shows, what it keeps, what it lets through.
class TestHotKeyEdit : public QObject
{
    Q_OBJECT
    std::unique_ptr<QWidget> m_window;
    // Both widgets belong to the window once the layout takes them, so these plain pointers dangle
    // after cleanup() until init() sets them again.
    THotKeyEdit *m_edit = nullptr;
    QLineEdit *m_next = nullptr;

private Q_SLOTS:
    void init()
    {
        m_window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(m_window.get());
        m_edit = new THotKeyEdit;
        m_next = new QLineEdit;
        layout->addWidget(m_edit);
        // Gives Tab and Backtab somewhere to go; with the field alone in the window, the focus
        // check in combinations() would prove nothing.
        layout->addWidget(m_next);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_edit->setFocus();
        QTRY_VERIFY(m_edit->hasFocus());
    }
    void cleanup() { m_window.reset(); }

    void combinations_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // The low byte is the key code and the high bits are modifiers: 0x2000 Shift, 0x4000 Ctrl,
        // 0x8000 Alt. Ctrl+Alt+Q is 0x4000 + 0x8000 + 0x51 = 0xc051.
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        const int ctrl = Qt::ControlModifier, alt = Qt::AltModifier, shift = Qt::ShiftModifier;
        const int keypad = Qt::KeypadModifier;
        QTest::newRow("Ctrl+Alt+Q") << int(Qt::Key_Q) << (ctrl | alt) << 0xc051 << QStringLiteral("Ctrl+Alt+Q");
        QTest::newRow("function key alone") << int(Qt::Key_F5) << 0 << 0x74 << QStringLiteral("F5");
        QTest::newRow("Shift alone is dropped") << int(Qt::Key_A) << shift << 0x41 << QStringLiteral("A");
        // The keypad digit has its own code, 0x65, yet its text is a plain 5, so the text alone
        // does not identify the key.
        QTest::newRow("keypad digit") << int(Qt::Key_5) << (ctrl | keypad) << 0x4065 << QStringLiteral("Ctrl+5");
        QTest::newRow("keypad operator") << int(Qt::Key_Asterisk) << (alt | keypad) << 0x806a
                                         << QStringLiteral("Alt+Num *");
        // The symbol is traced back to the key that carries it: 0x31 is the 1 key, and Shift stays
        // because Ctrl is held too.
        QTest::newRow("shifted symbol") << int(Qt::Key_Exclam) << (ctrl | shift) << 0x6031
                                        << QStringLiteral("Shift+Ctrl+1");
        QTest::newRow("Ctrl+Backspace is a key")
            << int(Qt::Key_Backspace) << ctrl << 0x4008 << QStringLiteral("Ctrl+BkSp");
        QTest::newRow("Tab") << int(Qt::Key_Tab) << 0 << 0x09 << QStringLiteral("Tab");
        // Qt reports Shift+Tab as Key_Backtab; the value must still hold Tab's code, 0x09, with
        // the Shift bit.
        QTest::newRow("Backtab") << int(Qt::Key_Backtab) << (ctrl | shift) << 0x6009
                                 << QStringLiteral("Shift+Ctrl+Tab");
    }
    void combinations()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, value);
        QFETCH(QString, text);
        // Neither a shortcut of the window nor the focus chain may take a captured key.
        QShortcut shortcut(QKeySequence((modifiers & ~Qt::KeypadModifier) | key), m_window.get());
        shortcut.setContext(Qt::WindowShortcut);
        QSignalSpy shortcutSpy(&shortcut, &QShortcut::activated);
        // Unlike send(), keyClick offers the press to shortcuts first, and it presses and releases
        // the modifiers around the key. The comparisons below therefore see the field after
        // everything has been let go.
        QTest::keyClick(m_edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(m_edit->hotKey(), quint16(value));
        QCOMPARE(m_edit->text(), text);
        QVERIFY(m_edit->hasFocus());
        QCOMPARE(shortcutSpy.count(), 0);
    }

    // One key event as the platform delivers it: the modifier state before the key changes it.
    void send(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent event(type, key, modifiers);
        QApplication::sendEvent(m_edit, &event);
        // An event left unaccepted would pass on to the parent widget. A failure here returns from
        // send() only; the calling test runs on.
        QVERIFY(event.isAccepted());
    }

    void modifiersShowWhileGoingDown()
    {
        m_edit->setHotKey(0xc051);
        send(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
        QCOMPARE(m_edit->text(), QStringLiteral("Ctrl+"));
        send(QEvent::KeyPress, Qt::Key_Shift, Qt::ControlModifier);
        QCOMPARE(m_edit->text(), QStringLiteral("Shift+Ctrl+"));
        // Shift is still in the state passed with its own release, so the field has to take it out
        // itself to arrive at "Ctrl+".
        send(QEvent::KeyRelease, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(m_edit->text(), QStringLiteral("Ctrl+"));
        // The partial text is display only; the stored value changes when a key completes the
        // combination.
        QCOMPARE(m_edit->hotKey(), quint16(0xc051));
        // Released without a key: the last complete combination stays.
        send(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
        QCOMPARE(m_edit->text(), QStringLiteral("Ctrl+Alt+Q"));

        // Releasing after a complete combination keeps showing it.
        send(QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier);
        send(QEvent::KeyPress, Qt::Key_F2, Qt::AltModifier);
        send(QEvent::KeyRelease, Qt::Key_F2, Qt::AltModifier);
        send(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
        QCOMPARE(m_edit->text(), QStringLiteral("Alt+F2"));
        QCOMPARE(m_edit->hotKey(), quint16(0x8071));
    }

    // AltGr is Ctrl+Alt, as it is on Windows: shown while down, part of the combination with a key.
    void altGrIsCtrlAlt()
    {
        m_edit->setHotKey(0x74);
        send(QEvent::KeyPress, Qt::Key_AltGr, Qt::NoModifier);
        QCOMPARE(m_edit->text(), QStringLiteral("Ctrl+Alt+"));
        send(QEvent::KeyRelease, Qt::Key_AltGr, Qt::NoModifier);
        QCOMPARE(m_edit->text(), QStringLiteral("F5"));
        send(QEvent::KeyPress, Qt::Key_AltGr, Qt::NoModifier);
        // The event carries Shift alone, so Ctrl and Alt in the result can come only from the
        // field remembering that AltGr is down: 0x2000 + 0xc000 + 0x71 = 0xe071.
        send(QEvent::KeyPress, Qt::Key_F2, Qt::ShiftModifier);
        send(QEvent::KeyRelease, Qt::Key_F2, Qt::ShiftModifier);
        send(QEvent::KeyRelease, Qt::Key_AltGr, Qt::ShiftModifier);
        QCOMPARE(m_edit->hotKey(), quint16(0xe071));
        QCOMPARE(m_edit->text(), QStringLiteral("Shift+Ctrl+Alt+F2"));
        // Gone once released: a key then is taken alone.
        QTest::keyClick(m_edit, Qt::Key_F3);
        QCOMPARE(m_edit->text(), QStringLiteral("F3"));
    }

    void clearKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Backspace") << int(Qt::Key_Backspace);
        QTest::newRow("Delete") << int(Qt::Key_Delete);
    }
    void clearKeys()
    {
        QFETCH(int, key);
        m_edit->setHotKey(0xc051);
        QCOMPARE(m_edit->text(), QStringLiteral("Ctrl+Alt+Q"));
        // Created after setHotKey(), so that the count covers the clearing key press alone.
        QSignalSpy changed(m_edit, &THotKeyEdit::hotKeyChanged);
        QTest::keyClick(m_edit, Qt::Key(key));
        QCOMPARE(m_edit->hotKey(), quint16(0));
        QCOMPARE(m_edit->text(), QString());
        QCOMPARE(changed.count(), 1);
    }

    void keysWithoutNameAreIgnored()
    {
        m_edit->setHotKey(0xc051);
        send(QEvent::KeyPress, Qt::Key_Meta, Qt::NoModifier);
        // Ctrl is in the state here, yet neither the value nor the text may move, not even to a
        // partial "Ctrl+".
        send(QEvent::KeyPress, Qt::Key_unknown, Qt::ControlModifier | Qt::MetaModifier);
        QCOMPARE(m_edit->hotKey(), quint16(0xc051));
        QCOMPARE(m_edit->text(), QStringLiteral("Ctrl+Alt+Q"));
    }
};

QTEST_MAIN(TestHotKeyEdit)
#include "tst_hotkeyedit.moc"
