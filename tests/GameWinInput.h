#pragma once

#include "DesktopInput.h"
#include "ExImageButton.h"
#include "GameForm.h"
#include "GameWindowTestHelpers.h"
#include "OpenedLog.h"
#include "PageHost.h"
#include "PageTestHelpers.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <vector>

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
    QVERIFY2(DesktopInput::xdotool(args), qPrintable(QStringLiteral("xdotool ") + args.join(QLatin1Char(' '))));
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

inline QVariant runScript(const QString &code, int timeout = 10000)
{
    return RunPageScriptAndWait(gameWin->GamePage(), code, timeout);
}
inline QJsonObject pageState(int timeout = 10000)
{
    return GamePageState(gameWin->GamePage(), timeout);
}
inline bool pageStateBecomes(const QString &key, const QJsonValue &value, int timeout = 10000)
{
    return GamePageStateBecomes(gameWin->GamePage(), key, value, timeout);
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

// The window's place and size on the X server, where the player's clicks land.
inline QRect shownGeometry(const QWidget *window)
{
    QByteArray info;
    if (!DesktopInput::run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window->winId())}, &info,
                           5000))
        return {};
    const QString text = QString::fromLocal8Bit(info);
    const auto field = [&](const char *name) {
        return QRegularExpression(QStringLiteral("%1:\\s*(-?\\d+)").arg(QLatin1String(name)))
            .match(text)
            .captured(1)
            .toInt();
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
}
// What a window of ours is called in a failure message.
inline QString windowName(const QWidget *w)
{
    if (!w)
        return QStringLiteral("none");
    const QString name
        = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    return w->windowTitle().isEmpty() ? name : name + QStringLiteral(" \"") + w->windowTitle() + QLatin1Char('"');
}
// The same for the X window that has the keyboard: one of ours (the game page's browser window is inside
// the page host) or another program's.
inline QString keyboardWindowName()
{
    const quint64 id = DesktopInput::keyboardWindow();
    for (QWidget *w : QApplication::allWidgets()) {
        if (w->internalWinId() && quint64(w->internalWinId()) == id)
            return windowName(w);
    }
    return QStringLiteral("0x%1, not one of ours").arg(id, 0, 16);
}
// The game page draws in its browser's window, and that window has been taken into the page's: the
// browser can no longer be given the keyboard as a window of its own.
inline bool pageWindowPlaced()
{
    TPageHost *page = gameWin ? gameWin->GamePage() : nullptr;
    if (!page || !page->DrawsInItsOwnWindow())
        return true;
    QByteArray tree;
    return DesktopInput::run(QStringLiteral("xwininfo"),
                             {QStringLiteral("-children"), QStringLiteral("-id"), QString::number(page->winId())},
                             &tree, 5000)
        && !tree.contains(" 0 children") && tree.contains("child");
}

// Answers the quit question once it shows, with a real key press, once the box is the active window and
// has the keyboard (and the page's browser has its window placed, when `placed`); records what it asked.
// Within `timeout` the box shows, has the keyboard and goes with the key; else the box is cancelled and
// `failure` says what was seen.
struct BoxAnswer
{
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool answered = false;
    bool finished = false;
    QString failure;
};
inline QTimer *answerQuitBox(BoxAnswer &answer, const QString &key, bool placed = false, int timeout = 15000)
{
    auto *timer = new QTimer;
    timer->setInterval(50);
    QObject::connect(
        timer, &QTimer::timeout,
        [&answer, key, placed, timer, deadline = QDeadlineTimer(timeout), pressed = QPointer<QWidget>()]() mutable {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            const auto end = [&](const QString &failure) {
                answer.failure = failure;
                answer.finished = true;
                timer->stop();
                timer->deleteLater();
            };
            if (answer.answered) {
                if (!pressed || box != pressed)
                    return end({});
                if (deadline.hasExpired()) {
                    end(QStringLiteral("the quit box stayed after %1; the keyboard was at %2")
                            .arg(key, keyboardWindowName()));
                    box->reject();
                }
                return;
            }
            const bool active = box && box->isActiveWindow();
            const bool keyboard = box && DesktopInput::keyboardWindow() == box->winId();
            if (box && active && keyboard && (!placed || pageWindowPlaced())) {
                answer.title = box->windowTitle();
                answer.text = box->text();
                answer.icon = box->icon();
                if (!DesktopInput::xdotool({QStringLiteral("key"), key}))
                    return end(QStringLiteral("xdotool could not press ") + key);
                answer.answered = true;
                pressed = box;
                deadline.setRemainingTime(5000);
                return;
            }
            if (!deadline.hasExpired())
                return;
            end(QStringLiteral("the quit box never %1; active window was %2, modal was %3, the keyboard "
                               "at %4, the page's browser window %5")
                    .arg(!box          ? QStringLiteral("showed")
                             : !active ? QStringLiteral("became the active window")
                                       : QStringLiteral("got the keyboard"),
                         windowName(QApplication::activeWindow()), windowName(QApplication::activeModalWidget()),
                         keyboardWindowName(),
                         pageWindowPlaced() ? QStringLiteral("placed") : QStringLiteral("not placed")));
            if (box)
                box->reject();
        });
    timer->start();
    return timer;
}
// Waits for the answer above to end, which it does by its own deadline; fails with what it saw.
inline void waitForAnswer(const BoxAnswer &answer)
{
    QVERIFY2(QTest::qWaitFor([&] { return answer.finished; }, 30000), "the quit box's answer never ended");
    QVERIFY2(answer.failure.isEmpty(), qPrintable(answer.failure));
    QVERIFY(answer.answered);
}

// The game page's browser, started late: a chromium ahead on PATH that waits, from hold() until release(),
// before it becomes the real one (30 s at most), as a cold disk or a busy machine makes it wait.
class LateBrowser : public QObject
{
public:
    LateBrowser()
        : FReal(QStandardPaths::findExecutable(QStringLiteral("chromium")))
        , FOldPath(qgetenv("PATH"))
    {
        QFile script(FFolder.filePath(QStringLiteral("chromium")));
        if (FReal.isEmpty() || !script.open(QIODevice::WriteOnly))
            return;
        // exec keeps the pid, which the program knows its browser by.
        script.write(
            QStringLiteral("#!/bin/sh\nn=0\nwhile [ -e '%1' ] && [ $n -lt 600 ]; do sleep 0.05; n=$((n+1)); done\n"
                           "exec '%2' \"$@\"\n")
                .arg(Gate(), FReal)
                .toLocal8Bit());
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        qputenv("PATH", FFolder.path().toLocal8Bit() + ':' + FOldPath);
    }
    ~LateBrowser() override
    {
        release();
        qputenv("PATH", FOldPath);
    }
    bool isValid() const { return QFile::exists(FFolder.filePath(QStringLiteral("chromium"))); }
    void hold() { QFile(Gate()).open(QIODevice::WriteOnly); }
    void release() { QFile::remove(Gate()); }

private:
    QString Gate() const { return FFolder.filePath(QStringLiteral("held")); }
    QTemporaryDir FFolder;
    QString FReal;
    QByteArray FOldPath;
};

// Processes that spin on a core each, one for every core, while it lives: a machine busy with other work.
// Ended by their pids.
class CpuLoad
{
public:
    CpuLoad()
    {
        for (int i = 0; i < QThread::idealThreadCount(); ++i) {
            FSpinners.push_back(std::make_unique<QProcess>());
            FSpinners.back()->start(QStringLiteral("sh"),
                                    {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
        }
    }
    ~CpuLoad()
    {
        for (const auto &spinner : FSpinners) {
            spinner->kill();
            spinner->waitForFinished(5000);
        }
    }
    bool isValid() const
    {
        return std::all_of(FSpinners.begin(), FSpinners.end(),
                           [](const auto &spinner) { return spinner->waitForStarted(5000); });
    }

private:
    std::vector<std::unique_ptr<QProcess>> FSpinners;
};

inline void waitForPage()
{
    QVERIFY2(QTest::qWaitFor([] { return !pageState(1000).isEmpty(); }, 20000), "the game page never told its state");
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
