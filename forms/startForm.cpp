#include "startForm.h"

#include "Artwork.h"
#include "ExGdiButton.h"
#include "GameForm.h"
#include "LaunchProfile.h"
#include "Mywinex.h"
#include "RootBackground.h"
#include "SoftEdge.h"
#include "SpokenNames.h"
#include "Trace.h"
#include "TrayWatch.h"
#include "WindowHints.h"
#include "WindowShape.h"
#include "WorkArea.h"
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
#include <future>

QPointer<TstartWin> startWin;

static const LaunchProfile Profile;

// The 1x background, decoding on a thread of its own while the launcher's controls are made.
static std::future<QImage> PreloadedBackground;

void PreloadLauncherBackground()
{
    PreloadedBackground = std::async(std::launch::async, [] {
        QImage background;
        LoadResourceImage(QStringLiteral("bg"), QStringLiteral("RCDATA"), background);
        return background.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    });
}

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
    const QScreen *screen = ScreenWithPointer();
    FDesignScale = screen ? DesignScaleFor(WorkAreaOf(screen).size()) : 1.0;
    setFixedSize(Placed(QRect(QPoint(), DesignSize)).size());

    // Declaration order gives the tab order; the layer order is the drawing order below.
    ButtonClose = makeButton(QStringLiteral("ButtonClose"), {995, 165, 24, 24}, QStringLiteral("launcher_close"), true);
    ButtonWebsite
        = makeButton(QStringLiteral("ButtonWebsite"), {315, 181, 123, 47}, QStringLiteral("launcher_website"), false);
    ButtonPay = makeButton(QStringLiteral("ButtonPay"), {437, 181, 123, 47}, QStringLiteral("launcher_pay"), false);
    ButtonBbs = makeButton(QStringLiteral("ButtonBbs"), {859, 181, 127, 47}, QStringLiteral("launcher_bbs"), false);
    ButtonService
        = makeButton(QStringLiteral("ButtonService"), {737, 181, 123, 47}, QStringLiteral("launcher_service"), false);
    ButtonMin = makeButton(QStringLiteral("ButtonMin"), {977, 183, 21, 21}, QStringLiteral("launcher_min"), true);
    NameLauncherButtons(this);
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
    CreateTrayMenu();
    TrayIcon1->show();
    FTrayWatch = TrayWatch::create(this);
    connect(FTrayWatch, &TrayWatch::availabilityChanged, this, &TstartWin::TrayAvailabilityChanged);

    // Centred on the work area of the screen the player is looking at, and composed for its scale.
    CentreOnWorkArea(this, screen);
    Rescale();
    ChooseEdgeLook();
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
    button->setGeometry(Placed(bounds));
    FDesignedBounds.insert(button, bounds);
    // The buttons draw their pictures stretched to their bounds: the @2x ones give every device pixel.
    const qreal ratio = qGuiApp->devicePixelRatio();
    const QString base = QStringLiteral(":/images/") + picture;
    button->SetPictureNormal(ReadPicture(ArtPath(base + QStringLiteral("_normal.png"), ratio)));
    button->SetPictureHover(ReadPicture(ArtPath(base + QStringLiteral("_hover.png"), ratio)));
    if (press)
        button->SetPicturePress(ReadPicture(ArtPath(base + QStringLiteral("_press.png"), ratio)));
    return button;
}

qreal TstartWin::DesignScaleFor(const QSize &workArea)
{
    return qMin(1.0,
                qMin(qreal(workArea.width()) / DesignSize.width(), qreal(workArea.height()) / DesignSize.height()));
}

QRect TstartWin::Placed(const QRect &designed) const
{
    if (FDesignScale >= 1.0)
        return designed;
    // Edges rounded, not sizes, so that neighbours still meet.
    const auto at = [this](int v) { return qRound(v * FDesignScale); };
    return QRect(QPoint(at(designed.left()), at(designed.top())),
                 QPoint(at(designed.right() + 1) - 1, at(designed.bottom() + 1) - 1));
}

qreal TstartWin::CurrentScale() const
{
    // Before the native window exists, the scale of the screen the window is placed on.
    if (windowHandle())
        return devicePixelRatioF();
    const QScreen *placed = screen();
    return placed ? placed->devicePixelRatio() : 1.0;
}

// The picture is kept in device pixels, so that the outline and the pointer's way through follow the
// artwork exactly at every scale, 1.25 and 1.5 too.
void TstartWin::Rescale()
{
    FScale = CurrentScale();
    // The size Qt gives the native window.
    const QSize device = size() * FScale;
    // Taken in any case, so that the decoding thread has ended before the launcher is up.
    QImage background = PreloadedBackground.valid() ? PreloadedBackground.get() : QImage();
    if (FScale > 1) {
        QImage twice;
        if (LoadResourceImage(QStringLiteral("bg@2x"), QStringLiteral("RCDATA"), twice) && !twice.isNull())
            background = twice;
    }
    if (background.isNull())
        LoadResourceImage(QStringLiteral("bg"), QStringLiteral("RCDATA"), background);
    FBackground = background.isNull() ? QImage()
                                      : background.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    FLayer = QImage(device, QImage::Format_ARGB32_Premultiplied);
    FMaskBits = QImage(device, QImage::Format_MonoLSB);
    FMaskBits.setColorTable({QColor(Qt::color0).rgba(), QColor(Qt::color1).rgba()});
    FMaskBits.fill(0);
    UpdateLayer();
}

QRegion TstartWin::DeviceShape() const
{
    return QRegion(QBitmap::fromImage(FMaskBits));
}

void TstartWin::ApplyShape()
{
    // The window system takes the outline in device pixels, once the native window exists (its creation
    // brings us back here). Where it cannot, the mask goes through Qt in logical coordinates, each
    // logical pixel in when any of its device pixels is drawn.
    if (DeviceShapesAvailable()) {
        if (windowHandle() && windowHandle()->handle())
            SetDeviceShape(windowHandle(), DeviceShape());
        return;
    }
    if (qFuzzyCompare(FScale, 1.0)) {
        setMask(QBitmap::fromImage(FMaskBits));
        return;
    }
    QImage logical(size(), QImage::Format_MonoLSB);
    logical.setColorTable(FMaskBits.colorTable());
    logical.fill(0);
    for (int y = 0; y < FMaskBits.height(); ++y) {
        for (int x = 0; x < FMaskBits.width(); ++x) {
            if (FMaskBits.pixelIndex(x, y))
                logical.setPixel(qMin(int(x / FScale), width() - 1), qMin(int(y / FScale), height() - 1), 1);
        }
    }
    setMask(QBitmap::fromImage(logical));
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
    ComposeRect(FLayer.rect());
}

bool TstartWin::FormPaint()
{
    // Every button is asked every time: the question has an effect.
    QRect dirty;
    for (ExGdiButton *button : std::as_const(FLayerOrder)) {
        if (button->StateIsChanged())
            dirty |= DeviceRect(button->geometry(), FScale);
    }
    if (dirty.isEmpty())
        return false;
    ComposeRect(dirty);
    return true;
}

void TstartWin::ComposeRect(const QRect &deviceArea)
{
    const QRect area = deviceArea & FLayer.rect();
    QPainter painter(&FLayer);
    painter.setClipRect(area);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (FBackground.isNull())
        painter.fillRect(area, Qt::transparent);
    else
        painter.drawImage(area.topLeft(), FBackground, area);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The buttons are placed in logical coordinates.
    painter.scale(FScale, FScale);
    for (ExGdiButton *button : std::as_const(FLayerOrder)) {
        if (DeviceRect(button->geometry(), FScale).intersects(area))
            button->DrawLayerImage(painter);
    }
    painter.end();
    FinishRect(area);
}

void TstartWin::FinishRect(const QRect &area)
{
    // The whole picture is shown at the constant alpha 254/255. The same pass keeps the input (and,
    // without a compositor, the visible) shape: every point that is not fully transparent, less the
    // shadow and the faintest points where they are cut away.
    bool shapeChanged = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto *pixels = reinterpret_cast<QRgb *>(FLayer.scanLine(y));
        uchar *bits = FMaskBits.scanLine(y);
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = pixels[x];
            const auto fade = [](int c) { return (c * 254 + 127) / 255; };
            pixels[x] = qRgba(fade(qRed(p)), fade(qGreen(p)), fade(qBlue(p)), fade(qAlpha(p)));
            const bool drawn = qAlpha(p) != 0 && !(FCutShadows && LeftOutWhenOpaque(p));
            const bool was = bits[x >> 3] & (1 << (x & 7));
            if (drawn != was) {
                bits[x >> 3] ^= uchar(1 << (x & 7));
                shapeChanged = true;
            }
        }
    }
    if (shapeChanged)
        ApplyShape();
}

void TstartWin::paintEvent(QPaintEvent *event)
{
    // Moved to a screen of another scale.
    if (!qFuzzyCompare(CurrentScale(), FScale))
        Rescale();
    FormPaint();
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Device pixels one for one: no resampling of the picture on its way to the screen.
    painter.setWorldTransform(QTransform::fromScale(1 / FScale, 1 / FScale));
    for (const QRect &logical : event->region()) {
        const QRect r = DeviceRect(logical, FScale) & FLayer.rect();
        if (FComposited)
            painter.drawImage(r.topLeft(), FLayer, r);
        else if (!FRootUnder.isNull())
            painter.drawImage(r.topLeft(), OverBackground(FLayer, FRootUnder, r));
        else
            painter.drawImage(r.topLeft(), OpaqueEdges(FLayer, r));
    }
    painter.end();
    if (!FFirstPictureSeen && windowHandle() && windowHandle()->isExposed()) {
        FFirstPictureSeen = true;
        // The window flushes this paint to the window system when the paint returns; a queued call runs
        // after that.
        QMetaObject::invokeMethod(this, &TstartWin::FirstPictureShown, Qt::QueuedConnection);
    }
}

void TstartWin::showEvent(QShowEvent *event)
{
    // Placed on a screen of another scale since it was composed.
    if (!qFuzzyCompare(CurrentScale(), FScale))
        Rescale();
    // A compositor may have started or ended while the window was hidden.
    ChooseEdgeLook();
    QWidget::showEvent(event);
}

void TstartWin::moveEvent(QMoveEvent *event)
{
    // Blended with the desktop's picture, the edge shows another part of it at every place.
    if (!FComposited && isVisible()) {
        ChooseEdgeLook();
        update();
    }
    QWidget::moveEvent(event);
}

// Without a compositor the window system shows every point inside the outline opaque: the soft edge is
// blended here with the desktop's background picture where the desktop publishes it, and otherwise the
// shadow and the faintest points are left out of the outline (shown opaque, they would be a black band, specks).
void TstartWin::ChooseEdgeLook()
{
    FComposited = CompositorRunning();
    FRootUnder = FComposited ? QImage() : RootBackgroundUnder(windowHandle());
    if (FRootUnder.size() != FLayer.size())
        FRootUnder = QImage();
    const bool cut = !FComposited && FRootUnder.isNull();
    if (cut != FCutShadows) {
        FCutShadows = cut;
        UpdateLayer();
    }
}

bool TstartWin::event(QEvent *event)
{
    // A new native window has no outline yet; it takes it before it is first mapped.
    if (event->type() == QEvent::WinIdChange && windowHandle() && windowHandle()->handle()) {
        ApplyShape();
        // Queued: Qt gives the window its size in the new logical pixels only after the signal.
        connect(windowHandle(), &QWindow::screenChanged, this, &TstartWin::ScreenChanged,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    }
    return QWidget::event(event);
}

// Fitted to the work area of the monitor it is on now: smaller on a small one, as designed on a large one.
bool TstartWin::Refit()
{
    const QScreen *now = screen();
    const qreal scale = now ? DesignScaleFor(WorkAreaOf(now).size()) : FDesignScale;
    if (qFuzzyCompare(scale, FDesignScale))
        return false;
    FDesignScale = scale;
    for (auto it = FDesignedBounds.cbegin(); it != FDesignedBounds.cend(); ++it)
        it.key()->setGeometry(Placed(it.value()));
    if (followWin)
        followWin->Place();
    return true;
}

void TstartWin::ScreenChanged()
{
    const bool refitted = Refit();
    // Moved onto a monitor of another scale, the X window keeps its size in device pixels, which there
    // makes another size in logical ones: the launcher takes its own size again, in the new device pixels,
    // and is drawn anew from the pictures for that scale. The size limits go first: Qt leaves a window
    // alone that is to take the size its limits already hold.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setFixedSize(Placed(QRect(QPoint(), DesignSize)).size());
    if (refitted || !qFuzzyCompare(CurrentScale(), FScale)) {
        Rescale();
        ChooseEdgeLook();
        ApplyShape();
    }
    update();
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
