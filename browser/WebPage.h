#pragma once

#include <QWebEnginePage>

class QDialog;
class TLoadRecovery;

// A page of ours, the launcher's or the game's. It follows only the addresses the engine shows itself
// (any other would go to the desktop, where a custom scheme can start a local program), comes back once
// by itself when its page process dies, asks for sign-ins and shows the page's dialogs, as plain text, over
// its own window only, and refuses what a game portal never needs (location, camera, notifications and the like).
class TWebPage : public QWebEnginePage
{
    Q_OBJECT
public:
    enum class Role { Launcher, Game };

    TWebPage(Role role, QWebEngineProfile *profile, QObject *parent = nullptr);

    Role role() const { return FRole; }
    TLoadRecovery *recovery() const { return FRecovery; }
    // Refresh: the page again, or, while our page stands for one that could not be reached, that one.
    void reloadOrRetry(bool bypassCache = false);
    // Called by the view as it goes: a page inside one of its dialogs is still in the engine's call, so it
    // is not deleted with the view but once the dialog has returned. True when the page took care of that.
    bool outliveView();

Q_SIGNALS:
    // The game page's window.close(), its loads going on (see CloseRequest.h).
    void closeRequested();

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    // What a page adds to the engine-address rule; the default follows every engine address.
    virtual bool acceptEngineNavigation(const QUrl &url, NavigationType type, bool isMainFrame);

    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                          QString *result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;

private:
    void RenderProcessGone(RenderProcessTerminationStatus status);
    void SignIn(const QUrl &requestUrl, QAuthenticator *authenticator, const QString &host);
    bool RunDialog(QDialog *dialog);
    QWidget *OwnerWindow() const;
    QString Caption() const;

    Role FRole;
    TLoadRecovery *FRecovery = nullptr;
    bool FReloadAfterCrash = true; // one automatic reload per page that came up
    int FOpenDialogs = 0;
    bool FViewGone = false;
    QString FCloseWord;
};
