#pragma once

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QWidget>

class ExGdiButton;
class QSystemTrayIcon;
class TrayWatch;
class TTrayMenu;

// The launcher: a frameless window whose whole look is one composed picture with per-pixel alpha
// (the background and six picture buttons); fully transparent points let the mouse through.
class TstartWin : public QWidget
{
    Q_OBJECT
public:
    explicit TstartWin(QWidget *parent = nullptr);
    ~TstartWin() override;

    // The launcher as designed, in logical pixels. Where the work area is smaller (a small screen at a
    // large scale), everything in it is laid out smaller by the factor DesignScale() (1 at most), so that
    // it opens whole.
    static constexpr QSize DesignSize {1024, 793};
    static qreal DesignScaleFor(const QSize &workArea);
    qreal DesignScale() const { return FDesignScale; }
    // Where a rectangle of the design lies in the window.
    QRect Placed(const QRect &designed) const;

    ExGdiButton *ButtonClose = nullptr;
    QSystemTrayIcon *TrayIcon1 = nullptr;
    ExGdiButton *ButtonWebsite = nullptr;
    ExGdiButton *ButtonPay = nullptr;
    ExGdiButton *ButtonBbs = nullptr;
    ExGdiButton *ButtonService = nullptr;
    ExGdiButton *ButtonMin = nullptr;

    // The composed picture as the window shows it (constant alpha 254/255 applied), in device pixels.
    const QImage &layer() const { return FLayer; }
    // Device pixels per logical pixel the picture is composed for.
    qreal layerScale() const { return FScale; }
    // The window's outline in device pixels: every point of the picture that is not fully transparent.
    QRegion DeviceShape() const;
    // Composes the whole picture again (first composition, and benchmarks).
    void UpdateLayer();
    // The poll of all six buttons; recomposes what changed. True when anything was recomposed.
    bool FormPaint();

    // Whether the desktop has a tray for TrayIcon1 now.
    bool TrayAvailable() const;
    // Says through the tray icon that a download is saved, or failed.
    void DownloadFinished(const QString &path, bool ok);
    // Says `text` through the tray icon; a click on the message opens `openOnClick` when given. False where
    // there is no tray to say it.
    bool ShowTrayMessage(const QString &text, bool ok, const QString &openOnClick = {});
    // Says a notification of the game page's through the tray icon, with the game's icon; a click on it
    // brings the game window forward. False where there is no tray to say it.
    bool ShowGameNotice(const QString &title, const QString &text, const QIcon &icon);
    // The tray icon's menu.
    TTrayMenu *TrayMenu() const { return FTrayMenu; }

public Q_SLOTS:
    void TrayIcon1Click();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void FirstPictureShown();
    void StartPageAndShortcut();
    void FormDestroy();
    bool FormCloseQuery();
    void ButtonMinClick();
    void ButtonCloseClick();
    void ButtonWebsiteClick();
    void ButtonPayClick();
    void ButtonBbsClick();
    void ButtonServiceClick();
    void TrayAvailabilityChanged(bool available);
    void CreateTrayMenu();

    ExGdiButton *makeButton(const QString &name, const QRect &bounds, const QString &picture, bool press);
    bool Refit();
    qreal CurrentScale() const;
    void Rescale();
    void ScreenChanged();
    void ApplyShape();
    void ChooseEdgeLook();
    void ComposeRect(const QRect &deviceArea);
    void FinishRect(const QRect &deviceArea);

    qreal FDesignScale = 1.0;
    qreal FScale = 1.0;
    QImage FBackground; // scaled to the window's device pixels once per scale
    QImage FLayer; // device pixels, allocated once per scale, recomposed in place
    QImage FMaskBits; // 1 where the picture is not fully transparent
    QList<ExGdiButton *> FLayerOrder;
    QHash<ExGdiButton *, QRect> FDesignedBounds;
    TrayWatch *FTrayWatch = nullptr;
    TTrayMenu *FTrayMenu = nullptr;
    QString FMessageOpens; // what a click on the tray icon's last message opens
    bool FMessageBringsGame = false; // or, for a game's notification, the game window forward
    QPoint FDragOrigin;
    bool FDragPending = false;
    bool FManualDrag = false;
    bool FFirstPictureSeen = false;
    bool FPageStarted = false;
    bool FComposited = true; // a compositor blends the picture's edge with the desktop
    QImage FRootUnder; // without one, the desktop's picture under the window, when it publishes one
    bool FCutShadows = false; // without either, the shadow and the faintest points are left out of the outline
    static constexpr int FirstPictureBound = 2000; // ms
};

extern QPointer<TstartWin> startWin;

// Starts decoding the launcher's background on a thread of its own once the application object is made
// (image decoding needs its plugin loader) and the launcher is sure to be built, which takes the picture
// and so ends the thread: the decoding no longer adds to the first paint.
void PreloadLauncherBackground();
