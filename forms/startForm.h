#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

class ExGdiButton;
class QSystemTrayIcon;
class TrayWatch;

// The launcher: a frameless window whose whole look is one composed picture with per-pixel alpha
// (the background and six picture buttons); fully transparent points let the mouse through.
class TstartWin : public QWidget
{
    Q_OBJECT
public:
    explicit TstartWin(QWidget *parent = nullptr);
    ~TstartWin() override;

    ExGdiButton *ButtonClose = nullptr;
    QSystemTrayIcon *TrayIcon1 = nullptr;
    ExGdiButton *ButtonWebsite = nullptr;
    ExGdiButton *ButtonPay = nullptr;
    ExGdiButton *ButtonBbs = nullptr;
    ExGdiButton *ButtonService = nullptr;
    ExGdiButton *ButtonMin = nullptr;

    // The composed picture as the window shows it (constant alpha 254/255 applied).
    const QImage &layer() const { return FLayer; }
    // Composes the whole picture again (first composition, and benchmarks).
    void UpdateLayer();
    // The poll of all six buttons; recomposes what changed. True when anything was recomposed.
    bool FormPaint();

    // Whether the desktop has a tray for TrayIcon1 now.
    bool TrayAvailable() const;
    // Says through the tray icon that a download is saved, or failed.
    void DownloadFinished(const QString &path, bool ok);

public Q_SLOTS:
    void TrayIcon1Click();

protected:
    void paintEvent(QPaintEvent *event) override;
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

    ExGdiButton *makeButton(const QString &name, const QRect &bounds, const QString &picture, bool press);
    void ComposeRect(const QRect &area);
    void FinishRect(const QRect &area);

    QImage FBackground; // scaled to the window once
    QImage FLayer; // allocated once, recomposed in place
    QImage FMaskBits; // 1 where the picture is not fully transparent
    QList<ExGdiButton *> FLayerOrder;
    TrayWatch *FTrayWatch = nullptr;
    QPoint FDragOrigin;
    bool FDragPending = false;
    bool FManualDrag = false;
    bool FFirstPictureSeen = false;
    bool FPageStarted = false;
    static constexpr int FirstPictureBound = 2000; // ms
};

extern QPointer<TstartWin> startWin;
