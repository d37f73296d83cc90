#include "WebPage.h"

#include "CloseRequest.h"
#include "LoadRecovery.h"
#include "OfflinePage.h"
#include "PageDialogs.h"
#include "SignInDialog.h"
#include "WebProfile.h"

#include <QAuthenticator>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineSettings>
#include <QWebEngineView>

TWebPage::TWebPage(Role role, QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
    , FRole(role)
{
    // The game's music starts with the game; the launcher page plays sound only after a click.
    settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, role == Role::Launcher);
    settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, role == Role::Game);
    // Pages write the clipboard only from a click (a copy button), as in a browser, and never read it.
    settings()->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);

    FRecovery = new TLoadRecovery(this);
    if (role == Role::Game)
        FCloseWord = InstallCloseRequest(this);
    connect(this, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (ok)
            FReloadAfterCrash = true;
    });
    connect(this, &QWebEnginePage::renderProcessTerminated, this, &TWebPage::RenderProcessGone);
    connect(this, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl &origin, Feature feature) {
        setFeaturePermission(origin, feature, PermissionDeniedByUser);
    });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::authenticationRequired, this,
            [this](const QUrl &url, QAuthenticator *authenticator) { SignIn(url, authenticator, url.host()); });
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
            [this](const QUrl &url, QAuthenticator *authenticator, const QString &proxyHost) {
                SignIn(url, authenticator, proxyHost);
            });
    if (role == Role::Launcher) {
        // Only the game window can give a page the whole screen.
        connect(this, &QWebEnginePage::fullScreenRequested, this,
                [](QWebEngineFullScreenRequest request) { request.reject(); });
    }
}

bool TWebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    if (url == OfflineRetryAddress()) {
        // The button of our page for an unreachable one; from the event loop, outside the engine's call.
        QTimer::singleShot(0, FRecovery, &TLoadRecovery::retryNow);
        return false;
    }
    return IsEngineAddress(url) && acceptEngineNavigation(url, type, isMainFrame);
}

void TWebPage::reloadOrRetry(bool bypassCache)
{
    if (FRecovery->isShowingOurPage())
        FRecovery->retryNow();
    else
        triggerAction(bypassCache ? ReloadAndBypassCache : Reload);
}

bool TWebPage::acceptEngineNavigation(const QUrl &url, NavigationType type, bool isMainFrame)
{
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

void TWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                        const QString &sourceID)
{
    if (!FCloseWord.isEmpty() && message == FCloseWord) {
        Q_EMIT closeRequested();
        return;
    }
    QWebEnginePage::javaScriptConsoleMessage(level, message, lineNumber, sourceID);
}

// A page process that crashed or was killed leaves an empty view: the page is loaded again. Once per page
// that came up, so that a page that brings its process down at every load does not load for ever.
void TWebPage::RenderProcessGone(RenderProcessTerminationStatus status)
{
    if (status == NormalTerminationStatus || !FReloadAfterCrash)
        return;
    FReloadAfterCrash = false;
    // From the event loop, outside the engine's notification.
    QTimer::singleShot(0, this, [this] { triggerAction(Reload); });
}

// Cancel leaves the authenticator empty: the engine then shows the page's own answer (its 401 body).
void TWebPage::SignIn(const QUrl &requestUrl, QAuthenticator *authenticator, const QString &host)
{
    QPointer<TSignInDialog> dialog
        = new TSignInDialog(authenticator->realm(), host.isEmpty() ? requestUrl.host() : host, OwnerWindow());
    dialog->setWindowTitle(Caption());
    if (RunDialog(dialog)) {
        authenticator->setUser(dialog->user());
        authenticator->setPassword(dialog->password());
    } else {
        *authenticator = QAuthenticator();
    }
    delete dialog;
}

// Window-modal over the page's window: the launcher page's dialog never stops the game, even while the
// launcher is hidden. False when cancelled, or when the window went away meanwhile and took the dialog;
// the page itself stays until here (outliveView), as the engine's call is still on the stack.
bool TWebPage::RunDialog(QDialog *dialog)
{
    const QPointer<QDialog> guard(dialog);
    const QPointer<TWebPage> self(this);
    dialog->setWindowModality(Qt::WindowModal);
    ++FOpenDialogs;
    const int result = dialog->exec();
    if (!self)
        return false;
    if (--FOpenDialogs == 0 && FViewGone)
        deleteLater();
    return guard && result == QDialog::Accepted;
}

bool TWebPage::outliveView()
{
    if (FOpenDialogs == 0)
        return false;
    FViewGone = true;
    setParent(nullptr);
    return true;
}

QWidget *TWebPage::OwnerWindow() const
{
    QWebEngineView *view = QWebEngineView::forPage(this);
    return view ? view->window() : nullptr;
}

QString TWebPage::Caption() const
{
    return PageDialogs::Caption(OwnerWindow());
}

void TWebPage::javaScriptAlert(const QUrl &, const QString &msg)
{
    QPointer<QMessageBox> box = PageDialogs::Alert(msg, OwnerWindow());
    RunDialog(box);
    delete box;
}

bool TWebPage::javaScriptConfirm(const QUrl &, const QString &msg)
{
    QPointer<QMessageBox> box = PageDialogs::Confirm(msg, OwnerWindow());
    RunDialog(box);
    const bool ok = PageDialogs::Confirmed(box);
    delete box;
    return ok;
}

bool TWebPage::javaScriptPrompt(const QUrl &, const QString &msg, const QString &defaultValue, QString *result)
{
    QPointer<QInputDialog> dialog = PageDialogs::Prompt(msg, defaultValue, OwnerWindow());
    const bool ok = RunDialog(dialog);
    if (ok)
        *result = dialog->textValue();
    delete dialog;
    return ok;
}
