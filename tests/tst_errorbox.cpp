/*
 * Checks the punctuation rule of ErrorBoxText against a table, then that an exception escaping an
 * event handler ends in a message box and leaves the event loop running. The box is modal, so
 * BoxSpy is armed before the throwing event is posted and answers from a timer that fires inside
 * the box's own loop. main creates a ZorvekApplication where QTEST_MAIN would create a plain
 * QApplication.
 */
#include "ErrorBox.h"
#include "Exceptions.h"
#include "ZorvekApplication.h"

#include <QMessageBox>
#include <QTest>
#include <QTimer>

// Answers the next error box with OK and records what it showed.
struct BoxSpy
{
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool seen = false;

    void arm()
    {
        QTimer::singleShot(0, [this] { poll(); });
    }
    // Looks again every 10 ms until a message box is the active modal widget. The fields are
    // copied before accept(), which closes the box and lets the code waiting on it continue.
    void poll()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(10, [this] { poll(); });
            return;
        }
        seen = true;
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        box->accept();
    }
};

class Thrower : public QObject
{
public:
    std::function<void()> action;
    bool event(QEvent *e) override
    {
        // Other event types must not throw. An empty action would itself throw
        // std::bad_function_call, so it is set before the event is posted.
        if (e->type() == QEvent::User)
            action();
        return QObject::event(e);
    }
};

class TestErrorBox : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fullStopRule_data()
    {
        // The rows fit a comparison by character code with '.' (0x2E): '/' (0x2F) gains a full
        // stop, ',' (0x2C) does not.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Resource TstartWin not found"
                                << "Resource TstartWin not found.";
        QTest::newRow("quote sorts before") << "Invalid data type for 'HotKey'"
                                            << "Invalid data type for 'HotKey'";
        QTest::newRow("full stop") << "Done."
                                   << "Done.";
        QTest::newRow("exclamation sorts before") << "Oops!"
                                                  << "Oops!";
        QTest::newRow("slash sorts after") << "path/"
                                           << "path/.";
        QTest::newRow("comma sorts before") << "a,"
                                            << "a,";
        QTest::newRow("digit") << "code 5"
                               << "code 5.";
        QTest::newRow("chinese") << "错误"
                                 << "错误.";
        QTest::newRow("empty") << ""
                               << "";
    }

    void fullStopRule()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(ErrorBoxText(message), shown);
    }

    void escapedExceptionShowsBoxAndCarriesOn_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("registry") << 0 << "Failed to set data for 'HotKey'";
        // For a foreign exception the box still appears, but its text is empty and not the what()
        // string.
        QTest::newRow("foreign") << 1 << "";
    }

    void escapedExceptionShowsBoxAndCarriesOn()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        Thrower thrower;
        thrower.action = [kind] {
            if (kind == 0)
                throw ERegistryException(QStringLiteral("Failed to set data for 'HotKey'"));
            throw std::runtime_error("not ours");
        };
        BoxSpy spy;
        spy.arm();
        // postEvent takes ownership of the event and returns at once; the throw happens while
        // QTRY_VERIFY runs the loop.
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        QTRY_VERIFY(spy.seen);
        QCOMPARE(spy.caption, QStringLiteral("Zorvek"));
        QCOMPARE(spy.text, text);
        QCOMPARE(spy.icon, QMessageBox::Critical);
        // The loop goes on: a later event is still delivered.
        bool later = false;
        QTimer::singleShot(0, [&later] { later = true; });
        QTRY_VERIFY(later);
    }
};

int main(int argc, char **argv)
{
    ZorvekApplication app(argc, argv);
    TestErrorBox test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_errorbox.moc"
