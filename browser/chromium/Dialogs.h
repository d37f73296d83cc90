#pragma once

#include "Part.h"

#include <QHash>
#include <QPointer>
#include <QSet>

class QDialog;
class QWidget;

// The page's alert, confirm and prompt as our dialogs over the game window (PageDialogs), never the
// browser's own. Chromium shows its own as well as telling the DevTools client, so the page's functions
// ask us instead, through a synchronous request that the host answers (the page waits in it as in the
// browser's dialog). A page whose rules refuse that request, and a beforeunload question that
// TChromiumLeave does not take, get the browser's dialog as before, answered by ours too.
// The page's frames ask the same way, every frame of another site than the page's named in its dialogs.
// One dialog of the page shows at a time, the others waiting for its answer; from the third of one site
// in a row the player may stop that site's dialogs, answered at once as dismissed until the page loads
// again. While the window is hidden they wait for it (TShownGate), the page waiting for the answer.
class TChromiumDialogs : public TChromiumPart
{
    Q_OBJECT
public:
    TChromiumDialogs(Send send, QWidget *host);

    // The requests the host's Fetch domain is to hold for us.
    static QJsonObject FetchPattern();
    // True for the requests of that pattern, which only this part answers.
    static bool Asks(const QString &address);

    void Attached() override;
    bool PageEvent(const QString &method, const QJsonObject &params) override;
    // A cross-site frame's functions ask the same way, its own session holding the request.
    void FrameAttached(const Send &frame) override;
    bool FrameEvent(const QString &method, const QJsonObject &params, const Send &frame) override;

private:
    using Answer = std::function<void(bool ok, const QString &value)>;
    struct TAsked
    {
        QString Type;
        QString Text;
        QString Value;
        QString Origin; // of the frame asking, its security origin
        QString Frame;
        Answer Reply;
        bool Browser = false; // the browser's own dialog
    };
    void Ask(TAsked asked);
    void ShowNext();
    void Show(const TAsked &asked);
    // True when the paused request is a question of ours, answered through `session`.
    bool Asked(const QJsonObject &params, const Send &session, bool pageSession);
    // The origins of the page's frames as they commit their documents; a new page forgets the old one's.
    void Navigated(const QJsonObject &params, bool pageSession);
    void Known(const QJsonObject &frameTree, bool pageSession);
    void Detached(const QString &frame);
    bool Stopped(const TAsked &asked) const;

    QWidget *FHost;
    QPointer<QDialog> FOpen;
    QString FOpenFrame;
    bool FBrowserDialog = false; // the open one answers the browser's own
    QList<TAsked> FWaiting;
    QHash<QString, QString> FOrigins; // by frame id
    QString FPageOrigin;
    QString FRowOrigin; // of the dialogs in a row
    int FRow = 0;
    QSet<QString> FStopped;
};
