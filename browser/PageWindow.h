#pragma once

#include <QByteArray>
#include <QObject>

class QTimer;
class QWidget;
class TEmbeddedShown;
class TForeignWindowCatch;

// The browser's window of a page, inside the host widget: taken as the browser makes it, before the
// window manager can frame it, held there at the host's size, told when the host cannot be seen, and given
// the keyboard when the host has it and no dialog of ours is up.
class TPageWindow : public QObject
{
    Q_OBJECT
public:
    explicit TPageWindow(QWidget *host);

    // Waits for the window of the process `pid` with the class `windowClass`, which has `mark` in its title
    // where one is given; says so if none comes.
    void Catch(qint64 pid, const QByteArray &windowClass, const QByteArray &mark = {});
    quintptr Window() const { return FWindow; }
    // The host has a new size, or a new device pixel ratio.
    void Fit();
    // The host has the keyboard: the page gets it, unless a dialog of ours is up.
    void HostFocused();

Q_SIGNALS:
    void Placed();

private:
    void Take(quintptr window);
    void Hold();
    void KeyboardAfterPlacing();

    QWidget *FHost;
    QTimer *FHolding;
    TEmbeddedShown *FShown; // the browser told when our window is hidden or minimised
    TForeignWindowCatch *FCatch = nullptr; // until the browser's window is ours
    quintptr FWindow = 0;
    int FChecks = 0;
};
