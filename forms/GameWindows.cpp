// The game windows: one built ahead, opened, replaced by the next start.
#include "ErrorBox.h"
#include "FramelessFrame.h"
#include "GameForm.h"
#include "Mywinex.h"
#include "PageHost.h"
#include "Trace.h"
#include "WorkArea.h"
#include "startForm.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace {
constexpr QSize DesignedSize(1219, 700);
}

TgameWin::TgameWin(Prepared, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    Build();
    // What a start would otherwise wait for: the page's renderer process, which the first real address
    // takes over. The native window waits for the start: made now, the window manager would place it
    // where it was made, not on the launcher's monitor.
    FForgetWarmUp = true;
    connect(GameWeb, &TPageHost::LoadFinished, this, [this] {
        if (FWarm || FOpen)
            return;
        FWarm = true;
        TraceMilestone("game-window-built-ahead");
    });
    GameWeb->Load(QUrl(QStringLiteral("about:blank")));
}

void TgameWin::Open()
{
    if (FOpen)
        return;
    FOpen = true;
    // On the screen the launcher was on, where it is then maximised.
    const QScreen *screen = startWin ? startWin->screen() : ScreenWithPointer();
    QRect place(QPoint(), DesignedSize);
    if (screen) {
        // Restored, the window keeps its title bar's buttons on a work area smaller than the design (none
        // read yet: as designed).
        const QRect area = WorkAreaOf(screen);
        if (!area.isEmpty())
            place.setSize(DesignedSize.boundedTo(area.size()));
        place.moveCenter(screen->geometry().center());
        if (!area.isEmpty() && !area.contains(place))
            place.moveCenter(area.center());
    }
    FFrame->FitMinimumToWorkArea(screen);
    setGeometry(place);
    // A window made already (its page's browser placed in it while built ahead) was made where no
    // position was asked for: the window manager would place it itself, on a monitor of its choosing.
    if (QWindow *made = windowHandle()) {
        if (screen)
            made->setScreen(const_cast<QScreen *>(screen));
        made->setGeometry(place);
    }

    show();
    ActivateAndMaximize(this);
    GuardedCall([this] { FormCreate(); });
}

namespace {
QPointer<TgameWin> preparedWin;
}

void PrepareGameWindow()
{
    // The benchmark's switch for measuring what building ahead costs and saves.
    if (qEnvironmentVariable("ZORVEK_BUILD_AHEAD") == QLatin1String("0"))
        return;
    // Only for a launcher that is up, waiting for a start; never during the application's end.
    if (preparedWin || gameWin || !startWin || !startWin->isVisible() || QCoreApplication::closingDown())
        return;
    preparedWin = new TgameWin(TgameWin::Prepared::Ahead); // owns itself, as an opened one does
}

void OpenGameWindow(const QString &address)
{
    // One game at a time: a further start address (a double click, a link that also sets the location)
    // goes to the open window. A second window would share the boss key's grab and, closed, bring the
    // launcher back over a running game.
    if (gameWin && !gameWin->IsClosing()) {
        // The same address again (a double click on a start link whose one-time token the first use spent)
        // only brings the window forward.
        if (!gameWin->Shows(address))
            gameWin->Navigate(address);
        gameWin->BringToFront();
    } else {
        gameWin = nullptr;
        // Owns itself: frees itself when it closes. One built ahead is the same window, only sooner.
        // One still loading its blank page would report that load's end as the game page's: it goes, now,
        // so that a page host of its own engine process (a browser on one profile) waits for its end.
        if (preparedWin && !preparedWin->IsWarm())
            delete preparedWin.data();
        if (preparedWin) {
            gameWin = preparedWin;
            preparedWin = nullptr;
            // The request goes out first and runs while the window is drawn.
            gameWin->Navigate(address);
            gameWin->Open();
        } else {
            gameWin = new TgameWin();
            gameWin->Navigate(address);
        }
        // Back at the launcher, the next start finds a window built ahead again.
        QObject::connect(gameWin, &QObject::destroyed, qApp, [] { QTimer::singleShot(0, qApp, PrepareGameWindow); });
        ShowAndRaise(gameWin);
    }
    if (startWin)
        startWin->hide();
}
