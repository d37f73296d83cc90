#pragma once

#include <QPointer>
#include <QWidget>

class ExImage;
class QScreen;
class ExImageButton;
class THotKeyEdit;
class QLabel;

// The boss-key settings window: small, frameless, always on top, without a taskbar entry; hidden until
// the game window's boss button asks for it, and only hidden again.
class TsetupWin : public QWidget
{
    Q_OBJECT
public:
    explicit TsetupWin(QWidget *parent = nullptr);

    ExImage *Image1 = nullptr;
    ExImageButton *ExImageButton1 = nullptr; // OK
    ExImageButton *ExImageButton2 = nullptr; // close
    THotKeyEdit *HotKey1 = nullptr;

    void ExImageButton1Click();
    void ExImageButton2Click();
    // Says what the boss key can do on this desktop where it is less than a system-wide key.
    void TellBossKeyReach();

    // A window position within `distance` pixels of an edge of `area` is moved onto that edge.
    static QPoint SnapToArea(const QRect &frame, const QRect &area, int distance = 10);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void SaveAndApply();
    void HotKeyRefused();
    void Image1MouseDown(Qt::MouseButton button, const QPointF &globalPos);
    void Image1MouseMove(Qt::MouseButtons buttons, const QPointF &globalPos);

    QPoint FDragOffset;
    bool FDragging = false;
    QLabel *FReach = nullptr;
};

extern QPointer<TsetupWin> setupWin;

// Shows the settings window in front, centred on the work area of `screen` when it was hidden.
void ShowSetupWindow(const QScreen *screen);
