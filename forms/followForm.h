#pragma once

#include "PageView.h"
#include "WebPage.h"

#include <QPointer>
#include <QWidget>

class QWebEngineNewWindowRequest;

// The launcher page's browser page: decides where the page's navigations and new windows go.
class TLauncherPage : public TWebPage
{
    Q_OBJECT
public:
    explicit TLauncherPage(QObject *parent = nullptr);

protected:
    bool acceptEngineNavigation(const QUrl &url, NavigationType type, bool isMainFrame) override;
};

// The launcher page, shown exactly over the launcher's page area. A child of the launcher, so that it
// moves, hides and shows with it on every desktop; only its page panel can be seen or clicked.
class TfollowWin : public QWidget
{
    Q_OBJECT
public:
    explicit TfollowWin(QWidget *launcher);

    // Builds the browser and starts loading the launcher page; the web engine starts here.
    void CreateBrowser();
    // Lays the overlay and the page out anew over the launcher, at its fit.
    void Place();

    QWidget *Panel1 = nullptr;
    TPageView *startWeb = nullptr;

    void startWebBeforeNavigate2(const QString &address, bool &cancel);
    void startWebNewWindow3(QWebEngineNewWindowRequest &request);
    void startWebNavigateComplete2();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
};

extern QPointer<TfollowWin> followWin;
