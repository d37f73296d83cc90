#include "followForm.h"

#include "GameForm.h"
#include "LaunchProfile.h"
#include "Mywinex.h"
#include "PageHost.h"
#include "Trace.h"
#include "startForm.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QTimer>

QPointer<TfollowWin> followWin;

static const LaunchProfile Profile;

// Start-up milestones of the first game window: on screen, and its page loaded.
static void TraceGameWindow()
{
    if (!TraceEnabled() || !gameWin || !gameWin->GamePage())
        return;
    TraceFirstPicture(gameWin, "game-window-shown");
    QObject::connect(gameWin->GamePage(), &TPageHost::LoadFinished, gameWin,
                     [] { TraceMilestone("game-page-loaded"); });
}

// Hands a game-start address to the game window from the event loop, outside the engine's callback.
static void HandOver(const QString &address)
{
    QTimer::singleShot(0, qApp, [address] {
        TraceMilestone("start-handed-over");
        OpenGameWindow(address);
        TraceGameWindow();
    });
}

// Where a rectangle of the launcher's design lies in the launcher.
static QRect Placed(const QRect &designed)
{
    return startWin ? startWin->Placed(designed) : designed;
}

TfollowWin::TfollowWin(QWidget *launcher)
    : QWidget(launcher)
{
    setObjectName(QStringLiteral("followWin"));
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Place();
    Panel1->setAutoFillBackground(true);
    Panel1->setPalette(QPalette(Qt::black));

    FormCreate();
}

void TfollowWin::FormCreate()
{
    Panel1->hide();
}

static qreal LauncherScale()
{
    return startWin ? startWin->DesignScale() : 1.0;
}

void TfollowWin::Place()
{
    setGeometry(Placed(QRect(0, 0, 1024, 793)));
    // Only the page panel belongs to the overlay; the rest of the launcher stays the launcher's.
    const QRect panel = Placed(QRect(315, 231, 672, 449));
    setMask(QRegion(panel));
    Panel1->setGeometry(panel);
    if (!startWeb)
        return;
    // Wider and taller than the panel, which clips its edges.
    startWeb->setGeometry(Placed(QRect(315 - 3, 231 - 2, 677, 478)).translated(-panel.topLeft()));
    // A launcher laid out smaller shows its page smaller too.
    startWeb->SetZoomFactor(LauncherScale());
}

void TfollowWin::CreateBrowser()
{
    if (startWeb)
        return;
    startWeb = TPageHost::Create(TPageHost::Role::Launcher, Panel1);
    startWeb->setObjectName(QStringLiteral("startWeb"));
    startWeb->setContextMenuPolicy(Qt::NoContextMenu);
    startWeb->SetNavigationFilter([this](const QUrl &url) {
        bool cancel = false;
        startWebBeforeNavigate2(url.toString(QUrl::FullyEncoded), cancel);
        return !cancel;
    });
    Place();
    connect(startWeb, &TPageHost::DownloadFinished, parentWidget(), [](const QString &path, bool ok) {
        if (startWin)
            startWin->DownloadFinished(path, ok);
    });
    connect(startWeb, &TPageHost::NewWindowRequested, this, &TfollowWin::startWebNewWindow3);
    connect(startWeb, &TPageHost::LoadFinished, this, [this] { startWebNavigateComplete2(); });
    // Right clicks never reach the launcher page, wherever its input widget is.
    qApp->installEventFilter(this);

    startWeb->Load(QUrl(Profile.LauncherPageUrl));
}

// A game start is a web address with the marker: a file: or javascript: address that happens to contain it
// would open a blank game window.
static bool IsGameStart(const QString &address)
{
    return IsStartPageUrl(address) && IsWebAddress(address);
}

void TfollowWin::startWebBeforeNavigate2(const QString &address, bool &cancel)
{
    if (IsGameStart(address)) {
        cancel = true;
        HandOver(address);
    }
}

void TfollowWin::startWebNewWindow3(const QUrl &requested)
{
    // Never opened in a browser window of ours.
    const QString address = requested.toString(QUrl::FullyEncoded);
    if (IsGameStart(address))
        HandOver(address);
    else if (IsWebAddress(address))
        ShellOpen(address);
}

void TfollowWin::startWebNavigateComplete2()
{
    TraceMilestone("launcher-page-loaded");
    Panel1->show();
    // The player reads the page before starting: time enough to build the game window ahead.
    QTimer::singleShot(0, qApp, PrepareGameWindow);
}

bool TfollowWin::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent *>(event)->button() != Qt::RightButton)
            return false;
        break;
    case QEvent::ContextMenu:
        break;
    default:
        return false;
    }
    auto *widget = qobject_cast<QWidget *>(watched);
    return widget && startWeb && (widget == startWeb || startWeb->isAncestorOf(widget));
}
