#include "PageWindow.h"

#include "EmbeddedShown.h"
#include "FocusWatch.h"
#include "ForeignWindow.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <utility>

namespace {

constexpr int CheckMs = 50;
// How long the browser has to make its window, a start that waits for a cold disk included.
constexpr int MadeWithinMs = 30000;
// Checks, once placed, that the window stays ours: a window manager may still be letting it go.
constexpr int SettledChecks = 20;

} // namespace

TPageWindow::TPageWindow(QWidget *host)
    : QObject(host)
    , FHost(host)
    , FHolding(new QTimer(this))
    , FShown(new TEmbeddedShown(host))
{
    connect(FHolding, &QTimer::timeout, this, &TPageWindow::Hold);
    // The keyboard goes on from our top-level window to the page, unless a dialog of ours is up (the quit
    // question, the page's own): a late focus would take it from the dialog.
    new TFocusWatch([host] { return host->window()->internalWinId(); },
                    [this]() -> quintptr {
                        return FHost->window()->focusWidget() == FHost && !QApplication::activeModalWidget() ? FWindow
                                                                                                             : 0;
                    },
                    this);
}

void TPageWindow::Expect()
{
    QTimer::singleShot(MadeWithinMs, this, [this] {
        if (!FWindow)
            qWarning("chromium made no window for its page within %d s: the page cannot be shown", MadeWithinMs / 1000);
    });
}

void TPageWindow::Take(quintptr window)
{
    FWindow = window;
    ForeignWindow::Embed(FWindow, FHost->winId(), Size(), Place());
    FShown->SetWindow(FWindow);
    KeyboardAfterPlacing();
    FHolding->start(CheckMs);
    // The browser moves or sizes its window again whenever it likes: when it is shown again after hiding,
    // or when the page asks (resizeTo, moveTo). The page always fills the page area.
    delete FChanges;
    FChanges = new TForeignWindowChanges(
        FWindow,
        [this] {
            if (!PutBack())
                KeyboardAfterPlacing();
        },
        this);
    Q_EMIT Placed();
    if (FDrawn)
        Q_EMIT Shown();
}

void TPageWindow::Lost()
{
    FWindow = 0;
    FDrawn = false;
    FHolding->stop();
    delete std::exchange(FChanges, nullptr);
    FShown->SetWindow(0);
}

void TPageWindow::Hold()
{
    // The window manager lets it go, and the browser places and shows it, a little after it was moved.
    if (!PutBack()) {
        FChecks = 0;
        KeyboardAfterPlacing();
    } else if (++FChecks >= SettledChecks) {
        FHolding->stop();
    }
}

// In the host, at its size in device pixels, shown: false when something had to be put back.
bool TPageWindow::PutBack()
{
    return ForeignWindow::Hold(FWindow, FHost->winId(), Size(), Place());
}

QSize TPageWindow::Size() const
{
    return FHost->size() * FHost->devicePixelRatio();
}

// Until its page has drawn, the browser fills the window with its blank start document's white: the window
// waits just outside the host, shown (so that the browser draws in it), and the host shows what it showed.
QPoint TPageWindow::Place() const
{
    return FDrawn ? QPoint() : QPoint(-Size().width(), 0);
}

void TPageWindow::Drawn()
{
    if (std::exchange(FDrawn, true) || !FWindow)
        return;
    ForeignWindow::Resize(FWindow, Size(), Place());
    Q_EMIT Shown();
}

// Shown as a top-level, the browser's window asked for the keyboard and the window manager gave it; taken
// from the window manager, it left the keyboard nowhere. A dialog of ours that came up meanwhile gets it
// back (it may even have been refused it on showing); the page only when no dialog is up.
void TPageWindow::KeyboardAfterPlacing()
{
    if (QWidget *dialog = QApplication::activeModalWidget())
        dialog->activateWindow();
    else if (FHost->hasFocus())
        ForeignWindow::Focus(FWindow);
}

void TPageWindow::Fit()
{
    if (FWindow)
        ForeignWindow::Resize(FWindow, Size(), Place());
}

void TPageWindow::HostFocused()
{
    // While a dialog of ours is up the keyboard stays with it, also when the window behind it gets the focus.
    if (FWindow && !QApplication::activeModalWidget())
        ForeignWindow::Focus(FWindow);
}
