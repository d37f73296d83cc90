#pragma once

#include "DesktopInput.h"
#include "ExImageButton.h"
#include "GameForm.h"
#include "GameWindowTestHelpers.h"
#include "PageHost.h"
#include "PageTestHelpers.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// What tst_gamewin does on the test desktop as a player would: real pointer moves, clicks, drags and keys
// (xdotool), the window's controls and the screen's colours, the game page's own state, and the quit box
// answered with a key; and the window brought into the state a case starts from.
namespace GameWinInput {

// Where the last pointer move a window had from the X server went, in global coordinates.
class LastPointerMove : public QObject
{
public:
    QPoint at {-1, -1};
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseMove)
            at = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        return false;
    }
};

inline QRect workArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

inline void xdo(const QStringList &args)
{
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), args), 0);
}
inline void moveMouse(QPoint global)
{
    QVERIFY(DesktopInput::movePointer(global));
    QTest::qWait(60);
}
inline void clickAt(QPoint global, int button = 1, int repeat = 1)
{
    moveMouse(global);
    xdo({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(repeat), QStringLiteral("--delay"),
         QStringLiteral("80"), QString::number(button)});
    QTest::qWait(150);
}
inline void dragFromTo(QPoint from, QPoint to)
{
    moveMouse(from);
    xdo({QStringLiteral("mousedown"), QStringLiteral("1")});
    QTest::qWait(100);
    // The window manager's loop starts on the first move and follows the pointer from there: at most
    // one pixel of the way goes to starting it.
    const QPoint d = to - from;
    moveMouse(from + QPoint(d.x() > 0 ? 1 : (d.x() < 0 ? -1 : 0), d.y() > 0 ? 1 : (d.y() < 0 ? -1 : 0)));
    for (int step = 1; step <= 4; ++step) {
        moveMouse(from + (to - from) * step / 4);
        QTest::qWait(60);
    }
    xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
    QTest::qWait(300);
}
inline void keys(const QStringList &names)
{
    xdo(QStringList {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")} + names);
    QTest::qWait(200);
}

template<typename T = ExImage> T *control(const char *name)
{
    return gameWin ? gameWin->findChild<T *>(QLatin1String(name)) : nullptr;
}
inline QPoint centreOf(QWidget *w)
{
    return w->mapToGlobal(w->rect().center());
}
// A point of the page, in page coordinates with the page scrolled to the top.
inline QPoint pagePoint(int x, int y)
{
    return gameWin->GamePage()->mapToGlobal(QPoint(x, y));
}

inline QStringList opened()
{
    QFile log(qEnvironmentVariable("ZORVEK_OPENED_LOG"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
inline void clearOpened()
{
    QFile::resize(qEnvironmentVariable("ZORVEK_OPENED_LOG"), 0);
}

inline QVariant runScript(const QString &code, int timeout = 10000)
{
    return RunPageScriptAndWait(gameWin->GamePage(), code, timeout);
}
inline QJsonObject pageState(int timeout = 10000)
{
    const QString json = runScript(QStringLiteral("window.ztState ? window.ztState() : ''"), timeout).toString();
    return QJsonDocument::fromJson(json.toUtf8()).object();
}
// Waits by the clock (QTRY_* counts its steps, not the time a blocking look takes) until the page's
// state has `value` under `key`; each look waits a second at most for the page's answer.
inline bool pageStateBecomes(const QString &key, const QJsonValue &value, int timeout = 10000)
{
    return QTest::qWaitFor([&] { return pageState(1000).value(key) == value; }, timeout);
}
inline QColor screenColour(QPoint global)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, global.x(), global.y(), 1, 1).toImage().pixelColor(0, 0);
}
inline int visibleWindows()
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        n += w->isVisible() ? 1 : 0;
    return n;
}

// Answers the quit question once it shows, with a real key press; records what it asked.
struct BoxAnswer
{
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool answered = false;
};
inline QTimer *answerQuitBox(BoxAnswer &answer, const QString &key)
{
    auto *timer = new QTimer;
    timer->setInterval(100);
    QObject::connect(timer, &QTimer::timeout, [&answer, key, timer] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isActiveWindow())
            return;
        timer->stop();
        answer.title = box->windowTitle();
        answer.text = box->text();
        answer.icon = box->icon();
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), key});
        answer.answered = true;
        timer->deleteLater();
    });
    timer->start();
    return timer;
}

inline void waitForPage()
{
    QVERIFY(QTest::qWaitFor([] { return !pageState(1000).isEmpty(); }, 20000));
}

inline QString GameAddress()
{
    return QStringLiteral("http://127.0.0.1:") + qEnvironmentVariable("ZORVEK_DEMO_BASE_PORT")
        + QStringLiteral("/ztweb/start.php?server=1");
}

// A game window, shown, active and maximised on the work area (through its own button, which keeps
// the window's idea of its state), with the game page loaded.
inline void maximisedWindow()
{
    if (!gameWin)
        OpenGameWindow(GameAddress());
    QVERIFY(gameWin);
    if (!gameWin->isVisible())
        gameWin->show();
    gameWin->raise();
    gameWin->activateWindow();
    QTRY_VERIFY(gameWin->isActiveWindow());
    if (!gameWin->isMaximized()) {
        clickAt(centreOf(control("ButtonMax")));
        QTRY_VERIFY(gameWin->isMaximized());
    }
    QTRY_COMPARE(gameWin->geometry(), workArea());
    if (!gameWin->GamePage()->Address().path().endsWith(QStringLiteral("/ztweb/start.php"))) {
        QSignalSpy loads(gameWin->GamePage(), &TPageHost::LoadFinished);
        gameWin->Navigate(GameAddress());
        QTRY_VERIFY_WITH_TIMEOUT(loads.count() >= 1, 20000);
    }
    waitForPage();
}

// A new game window, restored with its button: the designed size, centred on the screen.
inline void restoredWindow()
{
    CloseGameWindowAnsweringOk();
    maximisedWindow();
    if (QTest::currentTestFailed())
        return;
    clickAt(centreOf(control("ButtonRestore")));
    QTRY_VERIFY(!gameWin->isMaximized());
    QRect designed(QPoint(), QSize(1219, 700));
    designed.moveCenter(QGuiApplication::primaryScreen()->geometry().center());
    QTRY_COMPARE(gameWin->geometry(), designed);
    QTRY_VERIFY(control<ExImageButton>("ButtonMax")->isVisible());
}

} // namespace GameWinInput
