#include "followForm.h"

#include "Downloads.h"
#include "GameForm.h"
#include "LaunchProfile.h"
#include "Mywinex.h"
#include "PageView.h"
#include "RenderPath.h"
#include "Trace.h"
#include "WebProfile.h"
#include "startForm.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QOpenGLWidget>
#include <QTimer>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineView>

QPointer<TfollowWin> followWin;

static const LaunchProfile Profile;

// Start-up milestones of the first game window: on screen, and its page loaded.
static void TraceGameWindow()
{
    if (!TraceEnabled() || !gameWin || !gameWin->GameWebView())
        return;
    TraceFirstPicture(gameWin, "game-window-shown");
    QObject::connect(gameWin->GameWebView()->page(), &QWebEnginePage::loadFinished, gameWin,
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

TLauncherPage::TLauncherPage(QObject *parent)
    : TWebPage(Role::Launcher, SharedWebProfile(), parent)
{
}

bool TLauncherPage::acceptEngineNavigation(const QUrl &url, NavigationType, bool)
{
    bool cancel = false;
    if (followWin)
        followWin->startWebBeforeNavigate2(url.toString(QUrl::FullyEncoded), cancel);
    return !cancel;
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

    // Where the browser draws through the GPU path, this placeholder, never shown, puts the launcher's
    // window on that path from its creation, so that the browser added later does not make Qt rebuild the
    // window.
    if (!SoftwareCompositing()) {
        auto *gpuPath = new QOpenGLWidget(this);
        gpuPath->setObjectName(QStringLiteral("gpuPath"));
        gpuPath->hide();
    }
    FormCreate();
}

void TfollowWin::FormCreate()
{
    Panel1->hide();
}

static qreal LauncherFit()
{
    return startWin ? startWin->Fit() : 1.0;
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
    if (!qFuzzyCompare(startWeb->page()->zoomFactor(), LauncherFit()))
        startWeb->page()->setZoomFactor(LauncherFit());
}

void TfollowWin::CreateBrowser()
{
    if (startWeb)
        return;
    startWeb = new TPageView(Panel1);
    startWeb->setObjectName(QStringLiteral("startWeb"));
    startWeb->setContextMenuPolicy(Qt::NoContextMenu);
    auto *page = new TLauncherPage(startWeb);
    startWeb->setWebPage(page);
    Place();
    // The engine resets the zoom for each site.
    connect(page, &QWebEnginePage::loadFinished, this, &TfollowWin::Place);
    if (auto *downloads = SharedWebProfile()->findChild<TDownloads *>())
        connect(downloads, &TDownloads::finished, parentWidget(), [](const QString &path, bool ok) {
            if (startWin)
                startWin->DownloadFinished(path, ok);
        });
    connect(page, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest &request) { startWebNewWindow3(request); });
    connect(page, &QWebEnginePage::loadFinished, this, [this] { startWebNavigateComplete2(); });
    // Right clicks never reach the launcher page, wherever its input widget is.
    qApp->installEventFilter(this);

    startWeb->load(QUrl(Profile.LauncherPageUrl));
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

void TfollowWin::startWebNewWindow3(QWebEngineNewWindowRequest &request)
{
    // Never opened in a browser window of ours: the request is simply not taken up.
    const QString address = request.requestedUrl().toString(QUrl::FullyEncoded);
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
