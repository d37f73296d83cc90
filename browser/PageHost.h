#pragma once

#include <QImage>
#include <QUrl>
#include <QVariant>
#include <QWidget>
#include <atomic>
#include <functional>

// A page of ours in a window, as the windows see it, whatever engine draws it. The host shows the page's
// own dialogs (alerts, confirmations, prompts, sign-ins, save-as) over its window, refuses what a game
// portal never needs, comes back once by itself when its page process dies, and shows a page of ours,
// trying again, while the address cannot be reached.
class TPageHost : public QWidget
{
    Q_OBJECT
public:
    enum class Role { Launcher, Game };

    // A page of the program's one browser, the system's Chromium (TChromiumHost), owned by `parent`. The
    // game's also has the keys players expect of a browser (reload, zoom kept per user) and may take the
    // whole screen.
    static TPageHost *Create(Role role, QWidget *parent);

    virtual void Load(const QUrl &address) = 0;
    virtual QUrl Address() const = 0;
    // The address last asked for: the one shown, or one still loading.
    virtual QUrl RequestedAddress() const = 0;
    // Refresh: the page again, or, while our page stands for one that could not be reached, that one.
    virtual void ReloadOrRetry() = 0;
    // The zoom of every page this host shows from now on.
    virtual void SetZoomFactor(qreal factor) = 0;
    virtual void SetMuted(bool muted) = 0;
    // The page's element gives the screen back; FullScreenRequested(false) follows.
    virtual void ExitFullScreen() = 0;
    // The page learns of its last FullScreenRequested (its fullscreenchange event, its handler reading its
    // new size) only now: the window answers once it has the geometry it goes to.
    virtual void AcceptFullScreen() = 0;
    // The game page's script, which hides its scroll bars.
    virtual void RunPageScript() = 0;
    // Runs `code` in the page's own script world, as the page's scripts would; `done` gets its value
    // (numbers, strings, booleans, lists and maps), or an invalid one when it threw or no page is there.
    using ScriptDone = std::function<void(const QVariant &value)>;
    virtual void RunScript(const QString &code, ScriptDone done) = 0;
    // The zoom of the page shown, 1 for 100 %.
    virtual qreal ZoomFactor() const = 0;
    // True where the engine draws the page in a window of its own inside the host, which a grab of our
    // widgets does not hold: only the screen shows it.
    virtual bool DrawsInItsOwnWindow() const { return false; }
    // The part `area` (in the host's coordinates) of the page as the engine draws it, in device pixels, with
    // nothing of ours over it; or a null picture and why not.
    using Captured = std::function<void(const QImage &picture, const QString &error)>;
    virtual void Capture(const QRect &area, Captured done) = 0;
    // The pages before the one shown are forgotten.
    virtual void ClearHistory() = 0;
    // A stale game after an update: the site's service workers and cache storage go, the login (cookies,
    // local storage) stays; with `everything` all that is stored goes, the HTTP cache and the login too.
    // Then the page loads again from the network, bypassing the HTTP cache. `done` tells whether the data
    // went, and why not.
    using Repaired = std::function<void(bool cleared, const QString &error)>;
    virtual void ClearAndReload(bool everything, Repaired done) = 0;

    // Decides the navigations of the page to addresses the engine shows itself (the others are always
    // refused): false keeps the page where it is. Without one, they all go ahead.
    using NavigationFilter = std::function<bool(const QUrl &address)>;
    void SetNavigationFilter(NavigationFilter filter)
    {
        FFiltered = bool(filter);
        FNavigationFilter = std::move(filter);
    }
    bool NavigationAllowed(const QUrl &address) const { return !FNavigationFilter || FNavigationFilter(address); }
    // Whether a filter is set; unlike the filter, safe to ask from any thread.
    bool FiltersNavigations() const { return FFiltered; }

    // The one site (scheme, host and port) whose documents may show the player notifications (Notified);
    // every other site is refused them, a frame of another site in its pages too. None until it is set;
    // documents made from now on follow it.
    void SetNotificationSite(const QUrl &address);
    QString NotificationSite() const { return FNotificationSite; }
    // "scheme://host[:port]", as the browser names a document's origin.
    static QString OriginOf(const QUrl &address);

Q_SIGNALS:
    void LoadStarted();
    void LoadProgress(int percent);
    void LoadFinished(bool ok);
    // The page asks for a window; none of ours is opened for it.
    void NewWindowRequested(const QUrl &address);
    // An element of the page takes the whole screen, or gives it back; AcceptFullScreen answers it. An
    // earlier request still unanswered is accepted first.
    void FullScreenRequested(bool on);
    // The page's window.close().
    void CloseRequested();
    // The page's process ended abnormally.
    void PageCrashed();
    // The main frame's address could not be loaded.
    void LoadFailed(const QUrl &address);
    // The downloads of every page, whichever host's page started them: 0 to 100, -1 while the size is
    // unknown; then the saved file, or the place that was meant for it.
    void DownloadProgress(const QString &fileName, int percent);
    void DownloadFinished(const QString &path, bool ok);
    // A notification of the page's (the web Notification API), from the notification site; the engine's
    // own never show.
    void Notified(const QString &title, const QString &body);
    void NotificationSiteChanged();

protected:
    explicit TPageHost(QWidget *parent)
        : QWidget(parent)
    {
    }

private:
    NavigationFilter FNavigationFilter;
    QString FNotificationSite;
    std::atomic_bool FFiltered {false};
};
