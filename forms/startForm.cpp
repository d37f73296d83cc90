#include "startForm.h"

#include "ExGdiButton.h"
#include "GameForm.h"
#include "LaunchProfile.h"
#include "Mywinex.h"
#include "Trace.h"
#include "TrayWatch.h"
#include "followForm.h"

#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>

QPointer<TstartWin> startWin;

static const LaunchProfile Profile;

static QByteArray ReadPicture(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TstartWin::TstartWin(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint)
{
    startWin = this;
    setObjectName(QStringLiteral("startWin"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(1024, 793);

    // Declaration order gives the tab order; the layer order is the drawing order below.
    ButtonClose = makeButton(QStringLiteral("ButtonClose"), {995, 165, 24, 24}, QStringLiteral("launcher_close"), true);
    ButtonWebsite
        = makeButton(QStringLiteral("ButtonWebsite"), {315, 181, 123, 47}, QStringLiteral("launcher_website"), false);
    ButtonPay = makeButton(QStringLiteral("ButtonPay"), {437, 181, 123, 47}, QStringLiteral("launcher_pay"), false);
    ButtonBbs = makeButton(QStringLiteral("ButtonBbs"), {859, 181, 127, 47}, QStringLiteral("launcher_bbs"), false);
    ButtonService
        = makeButton(QStringLiteral("ButtonService"), {737, 181, 123, 47}, QStringLiteral("launcher_service"), false);
    ButtonMin = makeButton(QStringLiteral("ButtonMin"), {977, 183, 21, 21}, QStringLiteral("launcher_min"), true);
    FLayerOrder = {ButtonMin, ButtonClose, ButtonWebsite, ButtonPay, ButtonBbs, ButtonService};
    // Created in declaration order, so for the mouse the minimise button lies above its neighbours; the
    // picture draws the close button over it, as the layer order says.

    connect(ButtonClose, &QPushButton::clicked, this, &TstartWin::ButtonCloseClick);
    connect(ButtonMin, &QPushButton::clicked, this, &TstartWin::ButtonMinClick);
    connect(ButtonWebsite, &QPushButton::clicked, this, &TstartWin::ButtonWebsiteClick);
    connect(ButtonPay, &QPushButton::clicked, this, &TstartWin::ButtonPayClick);
    connect(ButtonBbs, &QPushButton::clicked, this, &TstartWin::ButtonBbsClick);
    connect(ButtonService, &QPushButton::clicked, this, &TstartWin::ButtonServiceClick);

    TrayIcon1 = new QSystemTrayIcon(QApplication::windowIcon(), this);
    TrayIcon1->setToolTip(QApplication::applicationName().left(127));
    connect(TrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            TrayIcon1Click();
    });
    TrayIcon1->show();
    FTrayWatch = TrayWatch::create(this);
    connect(FTrayWatch, &TrayWatch::availabilityChanged, this, &TstartWin::TrayAvailabilityChanged);

    QImage background;
    if (LoadResourceImage(QStringLiteral("bg"), QStringLiteral("RCDATA"), background) && !background.isNull())
        FBackground = background.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                          .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    FLayer = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    FMaskBits = QImage(size(), QImage::Format_MonoLSB);
    FMaskBits.setColorTable({QColor(Qt::color0).rgba(), QColor(Qt::color1).rgba()});
    FMaskBits.fill(0);
    UpdateLayer();

    // Centred on the work area when first shown.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = rect();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    FormCreate();
}

TstartWin::~TstartWin()
{
    FormDestroy();
}

ExGdiButton *TstartWin::makeButton(const QString &name, const QRect &bounds, const QString &picture, bool press)
{
    auto *button = new ExGdiButton(this);
    button->setObjectName(name);
    button->setText(name); // never seen
    button->setGeometry(bounds);
    const QString base = QStringLiteral(":/images/") + picture;
    button->SetPictureNormal(ReadPicture(base + QStringLiteral("_normal.png")));
    button->SetPictureHover(ReadPicture(base + QStringLiteral("_hover.png")));
    if (press)
        button->SetPicturePress(ReadPicture(base + QStringLiteral("_press.png")));
    return button;
}

void TstartWin::FormCreate()
{
    setWindowTitle(Profile.DisplayName);
    followWin = new TfollowWin(this);
    followWin->show();
    // The overlay's browser starts the web engine, which takes longer than the whole first picture: it and
    // the desktop shortcut follow once the picture is on screen (FirstPictureShown). Until the page has
    // loaded, the artwork's loading caption shows in the page area. A launcher that is not painted soon
    // (started minimised, covered, on another workspace) starts them anyway.
    QTimer::singleShot(FirstPictureBound, this, &TstartWin::StartPageAndShortcut);
}

void TstartWin::FirstPictureShown()
{
    TraceMilestone("launcher-painted");
    StartPageAndShortcut();
}

void TstartWin::StartPageAndShortcut()
{
    if (FPageStarted)
        return;
    FPageStarted = true;
    if (followWin)
        followWin->CreateBrowser();
    InstallDesktopShortcut();
}

void TstartWin::FormDestroy()
{
    if (followWin) {
        followWin->hide();
        followWin->close();
    }
}

void TstartWin::UpdateLayer()
{
    ComposeRect(rect());
}

bool TstartWin::FormPaint()
{
    // Every button is asked every time: the question has an effect.
    QRect dirty;
    for (ExGdiButton *button : std::as_const(FLayerOrder)) {
        if (button->StateIsChanged())
            dirty |= button->geometry();
    }
    if (dirty.isEmpty())
        return false;
    ComposeRect(dirty);
    return true;
}

void TstartWin::ComposeRect(const QRect &area)
{
    QPainter painter(&FLayer);
    painter.setClipRect(area);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (FBackground.isNull())
        painter.fillRect(area, Qt::transparent);
    else
        painter.drawImage(area.topLeft(), FBackground, area);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (ExGdiButton *button : std::as_const(FLayerOrder)) {
        if (button->geometry().intersects(area))
            button->DrawLayerImage(painter);
    }
    painter.end();
    FinishRect(area);
}

void TstartWin::FinishRect(const QRect &area)
{
    // The whole picture is shown at the constant alpha 254/255. The same pass keeps the input (and,
    // without a compositor, the visible) shape: every point that is not fully transparent.
    bool shapeChanged = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto *pixels = reinterpret_cast<QRgb *>(FLayer.scanLine(y));
        uchar *bits = FMaskBits.scanLine(y);
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = pixels[x];
            const auto fade = [](int c) { return (c * 254 + 127) / 255; };
            pixels[x] = qRgba(fade(qRed(p)), fade(qGreen(p)), fade(qBlue(p)), fade(qAlpha(p)));
            const bool drawn = qAlpha(p) != 0;
            const bool was = bits[x >> 3] & (1 << (x & 7));
            if (drawn != was) {
                bits[x >> 3] ^= uchar(1 << (x & 7));
                shapeChanged = true;
            }
        }
    }
    if (shapeChanged)
        setMask(QBitmap::fromImage(FMaskBits));
}

void TstartWin::paintEvent(QPaintEvent *event)
{
    FormPaint();
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect &r : event->region())
        painter.drawImage(r.topLeft(), FLayer, r);
    painter.end();
    if (!FFirstPictureSeen && windowHandle() && windowHandle()->isExposed()) {
        FFirstPictureSeen = true;
        // The window flushes this paint to the window system when the paint returns; a queued call runs
        // after that.
        QMetaObject::invokeMethod(this, &TstartWin::FirstPictureShown, Qt::QueuedConnection);
    }
}

void TstartWin::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    FDragPending = true;
    FManualDrag = false;
    FDragOrigin = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TstartWin::mouseMoveEvent(QMouseEvent *event)
{
    if (FDragPending) {
        // The system move starts on the first move after the press, so that the release is not lost.
        FDragPending = false;
        FManualDrag = !(windowHandle() && windowHandle()->startSystemMove());
    }
    if (FManualDrag)
        move(event->globalPosition().toPoint() - FDragOrigin);
}

void TstartWin::mouseReleaseEvent(QMouseEvent *)
{
    FDragPending = false;
    FManualDrag = false;
}

bool TstartWin::FormCloseQuery()
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("登录器"), QStringLiteral("你确定要退出微端？"),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("QuitBox"));
    return box.exec() == QMessageBox::Ok;
}

void TstartWin::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    QCoreApplication::exit(0);
}

void TstartWin::ButtonCloseClick()
{
    close();
}

void TstartWin::ButtonMinClick()
{
    MinimizeWindow(this);
}

void TstartWin::ButtonWebsiteClick()
{
    ShellOpen(Profile.WebsiteUrl);
}

void TstartWin::ButtonPayClick()
{
    ShellOpen(Profile.PayUrl);
}

void TstartWin::ButtonBbsClick()
{
    ShellOpen(Profile.BbsUrl);
}

void TstartWin::ButtonServiceClick()
{
    ShellOpen(Profile.ServiceUrl);
}

void TstartWin::DownloadFinished(const QString &path, bool ok)
{
    if (!TrayAvailable() || !TrayIcon1->isVisible())
        return;
    const QString name = QFileInfo(path).fileName();
    TrayIcon1->showMessage(QApplication::applicationName(),
                           ok ? QStringLiteral("已下载：%1").arg(name) : QStringLiteral("下载未完成：%1").arg(name),
                           ok ? QSystemTrayIcon::Information : QSystemTrayIcon::Warning);
}

bool TstartWin::TrayAvailable() const
{
    return FTrayWatch && FTrayWatch->isAvailable();
}

// A game window hidden to the tray (its Hide button, a tray click) has no way back once the tray is gone:
// it comes back minimised, with its taskbar entry. One the boss key hid (the tray icon hidden with it)
// stays hidden; the boss key brings it back.
void TstartWin::TrayAvailabilityChanged(bool available)
{
    if (!available && gameWin && !gameWin->isVisible() && TrayIcon1->isVisible()) {
        // Window managers map a withdrawn window as normal whatever state it asks for: shown first, then
        // minimised.
        gameWin->show();
        QTimer::singleShot(0, gameWin, [game = QPointer<TgameWin>(gameWin)] {
            if (game)
                game->showMinimized();
        });
    }
}

void TstartWin::TrayIcon1Click()
{
    if (!gameWin)
        return;
    gameWin->setVisible(!gameWin->isVisible());
}
