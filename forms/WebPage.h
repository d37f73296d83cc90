#pragma once

#include <QWebEnginePage>

// A page of ours: follows only the addresses the engine shows itself (any other would go to the desktop,
// where a custom scheme can start a local program), and comes back once by itself when its page process
// dies.
class TWebPage : public QWebEnginePage
{
    Q_OBJECT
public:
    explicit TWebPage(QWebEngineProfile *profile, QObject *parent = nullptr);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    // What a page adds to the engine-address rule; the default follows every engine address.
    virtual bool acceptEngineNavigation(const QUrl &url, NavigationType type, bool isMainFrame);

private:
    void RenderProcessGone(RenderProcessTerminationStatus status);

    bool FReloadAfterCrash = true; // one automatic reload per page that came up
};
