#pragma once

#include <QByteArray>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <functional>
#include <memory>

// Another program's top-level window, placed inside one of ours as a child window. Window ids are the
// platform's; sizes are in device pixels. Where the platform has no such windows, nothing is caught.
namespace ForeignWindow {

// False where the program's windows are no X windows (Qt on Wayland): another program's window cannot be
// placed in them there.
bool Supported();
// A window of ours that is never shown, for other programs' windows to wait in; it goes with our connection.
quintptr HiddenParent();
// Puts `window` in `parent` as it is, before the window manager has ever seen it: in a hidden parent it
// stays hidden, whatever its program does.
void Park(quintptr window, quintptr parent);
// Its title, empty when it has none (or is gone).
QByteArray Title(quintptr window);
bool Exists(quintptr window);
// Takes `window` from the window manager into `parent`, at `at` (its top left), `size` big, shown.
void Embed(quintptr window, quintptr parent, QSize size, QPoint at = QPoint());
// Puts back what the window's program or the window manager undid since: its parent, its place and size,
// its being shown. False when something had to be put back.
bool Hold(quintptr window, quintptr parent, QSize size, QPoint at = QPoint());
void Resize(quintptr window, QSize size, QPoint at = QPoint());
// The keyboard goes to `window`; back to its parent when it goes away.
void Focus(quintptr window);
// Tells the window's program that its window cannot be seen (`hidden`), or can again, as a window manager
// tells of a minimised window (_NET_WM_STATE_HIDDEN); the window itself stays where it is. The program's
// other states of its window are left as they are.
void SetHidden(quintptr window, bool hidden);

} // namespace ForeignWindow

// Catches the window another program of ours makes as it makes it: the top-level window of the process
// `pid` whose class is `windowClass` and whose type is normal (the program's helper windows carry its class
// too). Caught before the program shows it, the window can be placed before the window manager ever frames
// it or lists it on the taskbar; one shown already is caught too. `caught` is called once, at once.
class TForeignWindowCatch : public QObject
{
public:
    // With a `mark`, only a window whose title holds it: one browser makes a window for each of its pages.
    TForeignWindowCatch(qint64 pid, const QByteArray &windowClass, const QByteArray &mark,
                        std::function<void(quintptr)> caught, QObject *parent);
    // Every such window, each as it is made (`caughtEach` for each).
    TForeignWindowCatch(qint64 pid, const QByteArray &windowClass, std::function<void(quintptr)> caughtEach,
                        QObject *parent);
    ~TForeignWindowCatch() override;

    class TWatch;

private:
    std::unique_ptr<TWatch> FWatch;
};

// Calls `changed` each time the window's program or the window manager moves, resizes, hides or takes
// away `window`, however long after it was placed: a window held in place is put back at once.
class TForeignWindowChanges : public QObject
{
public:
    TForeignWindowChanges(quintptr window, std::function<void()> changed, QObject *parent);
    ~TForeignWindowChanges() override;

    class TFilter;

private:
    std::unique_ptr<TFilter> FFilter;
    bool FPending = false;
};

// Puts every normal top-level window of the process `pid` whose class is `windowClass` into `parent` the
// moment it can be told apart, on an X connection and a thread of its own. A window the program maps while
// still on the root goes to the window manager, which frames it and lists it (on the taskbar) wherever it
// is by then: KWin takes it even out of our window. The program maps its window a few milliseconds after
// making it, sooner than our own event loop may get to it while it is building a window of ours. The
// process's override-redirect windows of the notification type go there too, never to be seen.
class TForeignWindowParking
{
public:
    TForeignWindowParking(qint64 pid, const QByteArray &windowClass, quintptr parent);
    ~TForeignWindowParking();

    class TThread;

private:
    std::unique_ptr<TThread> FThread;
};
