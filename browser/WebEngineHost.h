#pragma once

#include "PageHost.h"

#include <QWebEngineFullScreenRequest>
#include <optional>

class TPageView;

// The page host on Qt WebEngine: one of our pages in a view of ours, its engine signals passed on in the
// host's terms.
class TWebEngineHost : public TPageHost
{
    Q_OBJECT
public:
    TWebEngineHost(Role role, QWidget *parent);

    TPageView *View() const { return FView; }

    void Load(const QUrl &address) override;
    QUrl Address() const override;
    QUrl RequestedAddress() const override;
    void ReloadOrRetry() override;
    void SetZoomFactor(qreal factor) override;
    void SetMuted(bool muted) override;
    void ExitFullScreen() override;
    void AcceptFullScreen() override;
    void RunPageScript() override;
    void RunScript(const QString &code, ScriptDone done) override;
    qreal ZoomFactor() const override;
    void ClearHistory() override;
    void ClearAndReload(bool everything) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    TPageView *FView;
    qreal FZoomFactor = 0; // 0: the view keeps its own
    std::optional<QWebEngineFullScreenRequest> FFullScreenRequest; // not answered yet
};
