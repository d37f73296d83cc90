#include "GameForm.h"

#include "Artwork.h"
#include "ErrorBox.h"
#include "ExImageButton.h"
#include "FloatingPoint.h"
#include "FramelessFrame.h"
#include "GameNotices.h"
#include "GlobalHotKey.h"
#include "LaunchProfile.h"
#include "Mywinex.h"
#include "PageHost.h"
#include "ProgressLine.h"
#include "SetupForm.h"
#include "ShortCut.h"
#include "SpokenNames.h"
#include "Trace.h"
#include "TrayMenu.h"
#include "WorkArea.h"
#include "startForm.h"

#include <QApplication>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <QCloseEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>
#include <QTimer>

QPointer<TgameWin> gameWin;

static const LaunchProfile Profile;

namespace {

constexpr QSize TitlebarPieceSize(550, 50);
constexpr int TitlebarMidHeight = 49;
const QColor FormColour(128, 97, 66);

QPixmap Art(const QString &name)
{
    return ArtPixmap(QStringLiteral(":/images/") + name + QStringLiteral(".png"));
}

} // namespace

// The controls of the title bar's right piece, lowest first: later buttons lie above earlier ones where
// they overlap.
struct TitlebarButtonEntry
{
    ExImageButton *TgameWin::*field;
    const char *name;
    const char *art; // game_btn_<art>_... for window buttons, game_link_<art>_... for link buttons
    bool windowButton;
    QRect geometry;
    bool autoSize;
    bool visible;
    void (TgameWin::*click)();
};

TgameWin::TgameWin(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    Build();
    Open();
}

void TgameWin::Build()
{
    // Frees itself on close; nothing else owns it. It also goes before the application object, so that
    // its page is gone before the shared profile.
    setAttribute(Qt::WA_DeleteOnClose);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QObject::deleteLater);
    setObjectName(QStringLiteral("gameWin"));
    setWindowTitle(QStringLiteral("gameWin"));
    setMouseTracking(true);
    setMinimumSize(MinWidth, MinHeight);
    FFrame = new TFramelessFrame(this, QSize(MinWidth, MinHeight));
    FBorderInset = 2;
    CreateControls();
}

TgameWin::~TgameWin()
{
    // A window that goes without closing (at the application's end) still gives the environment back.
    if (FFloatingPointHeld)
        ReleaseFloatingPointMask();
#ifdef __GLIBC__
    // The page and its drawing leave large freed heap blocks behind; give them back once the engine has
    // torn the view down, so that a long session of opening and closing the game does not keep growing.
    QTimer::singleShot(1000, qApp, [] { malloc_trim(0); });
#endif
}

void TgameWin::CreateControls()
{
    TitlebarLeft = new ExImage(this);
    TitlebarLeft->setObjectName(QStringLiteral("TitlebarLeft"));
    TitlebarLeft->setGeometry(0, 0, 550, 50);
    TitlebarLeft->SetPicture(Art(QStringLiteral("game_titlebar_left")));
    ConnectTitlebarImage(TitlebarLeft);

    TitlebarMid = new ExImage(this);
    TitlebarMid->setObjectName(QStringLiteral("TitlebarMid"));
    TitlebarMid->setGeometry(548, 0, 50, TitlebarMidHeight);
    TitlebarMid->SetStretch(true);
    TitlebarMid->SetPicture(Art(QStringLiteral("game_titlebar_mid")));
    ConnectTitlebarImage(TitlebarMid);

    // The two logos neither move nor maximise the window.
    AppLogo = new ExImage(this);
    AppLogo->setObjectName(QStringLiteral("AppLogo"));
    AppLogo->setGeometry(6, 3, 74, 45);
    AppLogo->SetAutoSize(true);
    AppLogo->SetPicture(Art(QStringLiteral("game_applogo")));

    img1 = new ExImage(this);
    img1->setObjectName(QStringLiteral("img1"));
    img1->setGeometry(86, 1, 166, 45);
    img1->SetAutoSize(true);
    img1->SetPicture(Art(QStringLiteral("game_img1")));

    TitlebarRight = new QWidget(this);
    TitlebarRight->setObjectName(QStringLiteral("TitlebarRight"));
    TitlebarRight->setGeometry(598, 0, 550, 50);

    Titlebar_RImage = new ExImage(TitlebarRight);
    Titlebar_RImage->setObjectName(QStringLiteral("Titlebar_RImage"));
    Titlebar_RImage->setGeometry(0, 0, 550, 50);
    Titlebar_RImage->SetPicture(Art(QStringLiteral("game_titlebar_right")));
    ConnectTitlebarImage(Titlebar_RImage);

    CreateTitlebarButtons();
    NameTitlebarButtons(TitlebarRight);
    CreatePage();
    CreateKeys();

    // The form's cursor shows the edge zones; the controls keep the ordinary one.
    for (QWidget *child : {static_cast<QWidget *>(TitlebarLeft), static_cast<QWidget *>(TitlebarMid),
                           static_cast<QWidget *>(AppLogo), static_cast<QWidget *>(img1), TitlebarRight, GameWebFrame})
        child->setCursor(Qt::ArrowCursor);
}

void TgameWin::CreateTitlebarButtons()
{
    static const TitlebarButtonEntry entries[] = {
        {&TgameWin::ButtonMin, "ButtonMin", "min", true, {471, 0, 28, 24}, true, true, &TgameWin::ButtonMinClick},
        {&TgameWin::ButtonMax, "ButtonMax", "max", true, {496, 0, 28, 24}, true, true, &TgameWin::ButtonMaxClick},
        {&TgameWin::ButtonClose,
         "ButtonClose",
         "close",
         true,
         {520, 0, 28, 24},
         false,
         true,
         &TgameWin::ButtonCloseClick},
        {&TgameWin::ButtonRestore,
         "ButtonRestore",
         "restore",
         true,
         {496, 0, 28, 24},
         true,
         false,
         &TgameWin::ButtonRestoreClick},
        {&TgameWin::ButtonHide, "ButtonHide", "hide", true, {445, 0, 28, 24}, false, true, &TgameWin::ButtonHideClick},
        {&TgameWin::ButtonBBs, "ButtonBBs", "bbs", false, {386, 26, 65, 19}, false, true, &TgameWin::ButtonBBsClick},
        {&TgameWin::ButtonBoss,
         "ButtonBoss",
         "boss",
         false,
         {441, 27, 73, 17},
         false,
         true,
         &TgameWin::ButtonBossClick},
        {&TgameWin::ButtonSite, "ButtonSite", "site", false, {323, 27, 65, 19}, true, true, &TgameWin::ButtonSiteClick},
        {&TgameWin::ButtonPay, "ButtonPay", "pay", false, {260, 27, 65, 19}, true, true, &TgameWin::ButtonPayClick},
        {&TgameWin::btn3, "btn3", "promo", false, {197, 27, 65, 19}, true, true, &TgameWin::btn3Click},
        {&TgameWin::btn2, "btn2", "group", false, {126, 26, 65, 19}, true, true, &TgameWin::btn2Click},
        {&TgameWin::btn1, "btn1", "gift", false, {66, 25, 65, 19}, true, true, &TgameWin::btn1Click},
        {&TgameWin::ButtonRefrush,
         "ButtonRefrush",
         "refresh",
         false,
         {4, 25, 65, 19},
         true,
         true,
         &TgameWin::ButtonRefrushClick},
    };
    for (const TitlebarButtonEntry &entry : entries) {
        auto *button = new ExImageButton(TitlebarRight);
        this->*entry.field = button;
        button->setObjectName(QLatin1String(entry.name));
        button->setGeometry(entry.geometry);
        button->SetAutoSize(entry.autoSize);
        const QString art = (entry.windowButton ? QStringLiteral("game_btn_") : QStringLiteral("game_link_"))
            + QLatin1String(entry.art) + QLatin1Char('_');
        button->SetPictureNormal(Art(art + QStringLiteral("normal")));
        button->SetPictureHover(Art(art + QStringLiteral("hover")));
        if (entry.windowButton)
            button->SetPicturePress(Art(art + QStringLiteral("press")));
        button->setVisible(entry.visible);
        connect(button, &ExImage::OnClick, this, entry.click);
    }
}

void TgameWin::ConnectTitlebarImage(ExImage *image)
{
    connect(image, &ExImage::OnMouseDown, FFrame, &TFramelessFrame::PressTitlebar);
    connect(image, &ExImage::OnDblClick, FFrame, &TFramelessFrame::DoubleClickTitlebar);
    connect(image, &ExImage::OnMouseMove, FFrame,
            [this](Qt::MouseButtons, QPointF globalPos) { FFrame->DragMove(globalPos); });
    connect(image, &ExImage::OnMouseUp, FFrame, &TFramelessFrame::EndDrag);
    // The tray icon's menu, also where the desktop has no tray.
    connect(image, &ExImage::OnMouseDown, this, [](Qt::MouseButton button, QPointF globalPos) {
        if (button == Qt::RightButton && startWin && startWin->TrayMenu())
            startWin->TrayMenu()->popup(globalPos.toPoint());
    });
}

void TgameWin::FormCreate()
{
    HoldFloatingPointMask();
    FFloatingPointHeld = true;
    // A boss key that cannot be registered now is silently absent.
    const QString bossKey = ReadRegString(Profile.RegistryKey, Profile.HotKeyValueName);
    if (!bossKey.isEmpty())
        RegisterBossKey(bossKey);
    setWindowTitle(Profile.DisplayName);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, FormColour);
    setPalette(colours);
    setAutoFillBackground(true);
    ArrangeControls();
}

void TgameWin::Navigate(const QString &address)
{
    GameWeb->Load(QUrl(address));
}

bool TgameWin::Shows(const QString &address) const
{
    const QUrl url(address);
    return url == GameWeb->Address() || url == GameWeb->RequestedAddress();
}

void TgameWin::BringToFront()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    if (!isVisible())
        SetTrayIconShown(true);
    ShowAndRaise(this);
}

// Layout

GameLayout TgameWin::ComputeLayout(QSize size, int inset, QSize leftSize, int midHeight, QSize rightSize)
{
    const int w = size.width();
    const int h = size.height();
    GameLayout layout;
    layout.TitlebarLeft = QRect(QPoint(inset, inset), leftSize);
    layout.TitlebarMid = QRect(layout.TitlebarLeft.x() + layout.TitlebarLeft.width(), inset,
                               qMax(0, w - 2 * inset - (leftSize.width() + rightSize.width())), midHeight);
    layout.TitlebarRight = QRect(QPoint(w - rightSize.width() - inset, inset), rightSize);
    layout.GameWebFrame = QRect(inset, leftSize.height() + inset - 2, qMax(0, w - 2 * inset),
                                qMax(0, h - leftSize.height() - 2 * inset + 3));
    layout.GameWeb = QRect(-2, -2, layout.GameWebFrame.width() + 5, layout.GameWebFrame.height() + 4);
    return layout;
}

void TgameWin::ArrangeControls()
{
    // In full screen the page has the whole screen; the title bar waits below it.
    if (FFullScreen.isActive()) {
        GameWebFrame->setGeometry(rect());
        GameWeb->setGeometry(GameWebFrame->rect());
        FProgress->setGeometry(0, 0, width(), 2);
        FProgress->raise();
        return;
    }
    const GameLayout layout
        = ComputeLayout(size(), FBorderInset, TitlebarLeft->size(), TitlebarMid->height(), TitlebarRight->size());
    TitlebarLeft->setGeometry(layout.TitlebarLeft);
    TitlebarMid->setGeometry(layout.TitlebarMid);
    TitlebarRight->setGeometry(layout.TitlebarRight);
    GameWebFrame->setGeometry(layout.GameWebFrame);
    GameWeb->setGeometry(layout.GameWeb);
    FProgress->setGeometry(layout.GameWebFrame.x(), layout.GameWebFrame.y() - 1, layout.GameWebFrame.width(), 2);
    FProgress->raise();
    // Between the logos and the links, above the progress line (the page's own window covers the rest).
    FNotices->PlaceLine(QRect(QPoint(img1->geometry().right() + 12, layout.TitlebarMid.top()),
                              QPoint(layout.TitlebarRight.left() - 4, layout.GameWebFrame.top() - 2)));
}

void TgameWin::UpdateMaxRestore()
{
    const bool maximised = isMaximized();
    FBorderInset = maximised || FFullScreen.isActive() ? 0 : 2;
    ButtonMax->setVisible(!maximised);
    ButtonRestore->setVisible(maximised);
}

void TgameWin::FormResize()
{
    FFrame->FitMinimumToWorkArea();
    if (!FFullScreen.isActive())
        FFrame->FitToWorkAreaOnce();
    UpdateMaxRestore();
    ArrangeControls();
    update();
}

void TgameWin::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FormResize();
    AnswerFullScreenRequest(true);
}

void TgameWin::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    AnswerFullScreenRequest(true);
}

// The window manager reports a new state before the size that goes with it: the layout follows the
// state at once, the fit to the work area waits for the size.
void TgameWin::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    FFrame->StateChanged();
    UpdateMaxRestore();
    ArrangeControls();
    update();
    AnswerFullScreenRequest(true);
}

// Edge zones

void TgameWin::FormMouseMove(QPoint pos)
{
    FResizeZone = TFramelessFrame::ResizeZoneAt(pos, size());
    UpdateZoneCursor();
}

void TgameWin::UpdateZoneCursor()
{
    FFrame->ShowZoneCursor(FResizeZone);
}

void TgameWin::FormMouseLeave()
{
    FFrame->ClearZoneCursor();
}

void TgameWin::FormMouseDown(Qt::MouseButton button, QPointF globalPos)
{
    FFrame->PressEdge(button, FResizeZone, globalPos);
}

// Only the form's own surface, the strips no control covers, takes part; moves and presses that a
// control passed on are not the form's.
void TgameWin::mousePressEvent(QMouseEvent *event)
{
    if (childAt(event->position().toPoint()))
        return;
    FormMouseDown(event->button(), event->globalPosition());
}

void TgameWin::mouseMoveEvent(QMouseEvent *event)
{
    if (FFrame->IsDragging()) {
        FFrame->DragMove(event->globalPosition());
        return;
    }
    if (childAt(event->position().toPoint()))
        return;
    FormMouseMove(event->position().toPoint());
}

void TgameWin::mouseReleaseEvent(QMouseEvent *)
{
    FFrame->EndDrag();
}

void TgameWin::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    FormMouseLeave();
}

// Window buttons

void TgameWin::ButtonMinClick()
{
    MinimizeWindow(this);
}

void TgameWin::ButtonMaxClick()
{
    ToggleMaximize(this);
}

void TgameWin::ButtonRestoreClick()
{
    ToggleMaximize(this);
}

// Only the game window: the tray icon stays, the launcher stays hidden. Without a tray nothing would bring
// a hidden window back, so it is minimised instead and keeps its taskbar entry.
void TgameWin::ButtonHideClick()
{
    if (TrayAtHand())
        hide();
    else
        MinimizeWindow(this);
}

void TgameWin::ButtonCloseClick()
{
    close();
}

// The page and its links

void TgameWin::ButtonRefrushClick()
{
    GameWeb->ReloadOrRetry();
}

void TgameWin::ButtonSiteClick()
{
    ShellOpen(Profile.WebsiteUrl);
}

void TgameWin::ButtonPayClick()
{
    ShellOpen(Profile.PayUrl);
}

void TgameWin::ButtonBBsClick()
{
    ShellOpen(Profile.BbsUrl);
}

void TgameWin::btn1Click()
{
    ShellOpen(Profile.GiftUrl);
}

void TgameWin::btn2Click()
{
    ShellOpen(Profile.GroupChatUrl);
}

void TgameWin::btn3Click()
{
    ShellOpen(Profile.PromotionUrl);
}

void TgameWin::ButtonBossClick()
{
    ShowSetupWindow(screen());
}
