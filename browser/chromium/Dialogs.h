#pragma once

#include "Part.h"

#include <QPointer>

class QDialog;
class QWidget;

// The page's alert, confirm and prompt as our dialogs over the game window (PageDialogs), never the
// browser's own. Chromium shows its own as well as telling the DevTools client, so the page's functions
// ask us instead, through a synchronous request that the host answers (the page waits in it as in the
// browser's dialog). A page whose rules refuse that request, and a beforeunload question that
// TChromiumLeave does not take, get the browser's dialog as before, answered by ours too.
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
    void Show(const QString &type, const QString &text, const QString &value, Answer answer);
    // True when the paused request is a question of ours, answered through `session`.
    bool Asked(const QJsonObject &params, const Send &session);

    QWidget *FHost;
    QPointer<QDialog> FOpen;
    bool FBrowserDialog = false; // the open one answers the browser's own
};
