#include "SignIn.h"

#include "DevToolsPipe.h"
#include "Dialogs.h"
#include "PageDialogs.h"
#include "PageHost.h"
#include "SchemeGuard.h"
#include "ShownGate.h"
#include "SignInDialog.h"

#include <QJsonArray>
#include <QUrl>
#include <QWidget>

TChromiumSignIn::TChromiumSignIn(Send send, TPageHost *host)
    : TChromiumPart(std::move(send), host)
    , FHost(host)
{
}

TDevToolsPipe::Answer TChromiumSignIn::Answer() const
{
    // On the pipe's thread, while the host lives (it takes its answer back first).
    return [host = FHost](const QString &method, const QJsonObject &params, const QString &) -> TDevToolsPipe::Command {
        if (method != QLatin1String("Fetch.requestPaused"))
            return {};
        const TDevToolsPipe::Command response = TChromiumSchemeGuard::HeldResponse(params);
        if (!response.method.isEmpty())
            return response;
        const QString address
            = params.value(QStringLiteral("request")).toObject().value(QStringLiteral("url")).toString();
        const bool document = params.value(QStringLiteral("resourceType")).toString() == QLatin1String("Document");
        const QString requestId = params.value(QStringLiteral("requestId")).toString();
        // Our own pages (data: addresses) always go ahead, as on the host's own answer.
        if (TChromiumDialogs::Asks(address)
            || (document && host->FiltersNavigations() && QUrl(address).scheme() != QLatin1String("data")))
            return {};
        return {QStringLiteral("Fetch.continueRequest"), {{QStringLiteral("requestId"), requestId}}};
    };
}

namespace {

// Every request: its sign-in is asked of the Fetch domain only while it holds the request. And every
// document's response, for the redirects the scheme guard refuses.
QJsonArray Patterns()
{
    return {QJsonObject {{QStringLiteral("urlPattern"), QStringLiteral("*")}},
            TChromiumSchemeGuard::DocumentResponses()};
}

} // namespace

void TChromiumSignIn::Attached()
{
    Command(QStringLiteral("Fetch.enable"),
            {{QStringLiteral("patterns"), Patterns()}, {QStringLiteral("handleAuthRequests"), true}});
}

void TChromiumSignIn::FrameAttached(const Send &frame)
{
    // After the dialogs part's: this one holds our questions too, which that part answers first.
    frame(QStringLiteral("Fetch.enable"),
          {{QStringLiteral("patterns"), Patterns()}, {QStringLiteral("handleAuthRequests"), true}}, {});
}

bool TChromiumSignIn::FrameEvent(const QString &method, const QJsonObject &params, const Send &frame)
{
    if (method == QLatin1String("Fetch.requestPaused")) {
        TDevToolsPipe::Command answer = TChromiumSchemeGuard::HeldResponse(params);
        if (answer.method.isEmpty())
            answer = {QStringLiteral("Fetch.continueRequest"),
                      {{QStringLiteral("requestId"), params.value(QStringLiteral("requestId"))}}};
        frame(answer.method, answer.params, {});
        return true;
    }
    if (method != QLatin1String("Fetch.authRequired"))
        return false;
    Ask(params, frame);
    return true;
}

bool TChromiumSignIn::PageEvent(const QString &method, const QJsonObject &params)
{
    if (method != QLatin1String("Fetch.authRequired"))
        return false;
    Ask(params, PageSession());
    return true;
}

void TChromiumSignIn::Ask(const QJsonObject &params, const Send &session)
{
    const QString request = params.value(QStringLiteral("requestId")).toString();
    const QJsonObject challenge = params.value(QStringLiteral("authChallenge")).toObject();
    QWidget *owner = FHost->window();
    auto *dialog = new TSignInDialog(challenge.value(QStringLiteral("realm")).toString(),
                                     QUrl(challenge.value(QStringLiteral("origin")).toString()).host(), owner);
    dialog->setWindowTitle(PageDialogs::Caption(owner));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Cancelled, the page shows the site's own answer (its 401 page).
    connect(dialog, &QDialog::finished, this, [session, dialog, request](int result) {
        QJsonObject response {{QStringLiteral("response"), QStringLiteral("CancelAuth")}};
        if (result == QDialog::Accepted)
            response = {{QStringLiteral("response"), QStringLiteral("ProvideCredentials")},
                        {QStringLiteral("username"), dialog->user()},
                        {QStringLiteral("password"), dialog->password()}};
        session(QStringLiteral("Fetch.continueWithAuth"),
                {{QStringLiteral("requestId"), request}, {QStringLiteral("authChallengeResponse"), response}}, {});
    });
    // Opened, not run: the host goes on hearing the browser while the request waits, also for the window to
    // be shown again.
    TShownGate::Of(owner)->WhenShown(dialog, [dialog] { dialog->open(); });
}
