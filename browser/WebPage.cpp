#include "WebPage.h"

#include "LoadRecovery.h"
#include "SignInDialog.h"
#include "WebProfile.h"

#include <QApplication>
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
    // Pages may copy to the clipboard (a server address, an invitation code) but never read it.
    settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
    settings()->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);

    FRecovery = new TLoadRecovery(this);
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
    if (url == TLoadRecovery::RetryAddress) {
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
    TSignInDialog dialog(authenticator->realm(), host.isEmpty() ? requestUrl.host() : host, OwnerWindow());
    dialog.setWindowTitle(Caption());
    if (dialog.exec() != QDialog::Accepted) {
        *authenticator = QAuthenticator();
        return;
    }
    authenticator->setUser(dialog.user());
    authenticator->setPassword(dialog.password());
}

QWidget *TWebPage::OwnerWindow() const
{
    QWebEngineView *view = QWebEngineView::forPage(this);
    return view ? view->window() : nullptr;
}

// The window's caption, never the engine's default title or the page's address.
QString TWebPage::Caption() const
{
    const QWidget *owner = OwnerWindow();
    return owner && !owner->windowTitle().isEmpty() ? owner->windowTitle() : QApplication::applicationName();
}

void TWebPage::javaScriptAlert(const QUrl &, const QString &msg)
{
    QMessageBox box(QMessageBox::Information, Caption(), msg, QMessageBox::Ok, OwnerWindow());
    box.setObjectName(QStringLiteral("PageAlert"));
    box.exec();
}

bool TWebPage::javaScriptConfirm(const QUrl &, const QString &msg)
{
    QMessageBox box(QMessageBox::Question, Caption(), msg, QMessageBox::Ok | QMessageBox::Cancel, OwnerWindow());
    box.setObjectName(QStringLiteral("PageConfirm"));
    return box.exec() == QMessageBox::Ok;
}

bool TWebPage::javaScriptPrompt(const QUrl &, const QString &msg, const QString &defaultValue, QString *result)
{
    QInputDialog dialog(OwnerWindow());
    dialog.setObjectName(QStringLiteral("PagePrompt"));
    dialog.setWindowTitle(Caption());
    dialog.setLabelText(msg);
    dialog.setTextValue(defaultValue);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *result = dialog.textValue();
    return true;
}
