#include "SchemeGuard.h"

#include <QJsonArray>
#include <QStringList>
#include <QUrl>

namespace {

// The schemes the engine shows itself (IsEngineAddress); javascript: addresses run in the page and are no
// navigation.
const QStringList Shown {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("about"),
                         QStringLiteral("data"), QStringLiteral("blob")};

// In our world, out of the page's reach: the navigate event is the document's, whichever world listens.
QString Guard()
{
    return QStringLiteral(R"JS((function () {
    if (!window.navigation) return;
    var shown = ['%1:'];
    navigation.addEventListener('navigate', function (e) {
        if (e.cancelable && shown.indexOf(new URL(e.destination.url).protocol) < 0) e.preventDefault();
    });
})();)JS")
        .arg(Shown.join(QStringLiteral(":', '")));
}

} // namespace

QJsonObject TChromiumSchemeGuard::DocumentResponses()
{
    return {{QStringLiteral("urlPattern"), QStringLiteral("*")},
            {QStringLiteral("resourceType"), QStringLiteral("Document")},
            {QStringLiteral("requestStage"), QStringLiteral("Response")}};
}

TDevToolsPipe::Command TChromiumSchemeGuard::HeldResponse(const QJsonObject &params)
{
    // Held at its request stage: not ours.
    if (!params.contains(QStringLiteral("responseStatusCode"))
        && !params.contains(QStringLiteral("responseErrorReason")))
        return {};
    const QJsonValue request = params.value(QStringLiteral("requestId"));
    const int status = params.value(QStringLiteral("responseStatusCode")).toInt();
    QString location;
    if (status >= 300 && status < 400) {
        const QJsonArray headers = params.value(QStringLiteral("responseHeaders")).toArray();
        for (const QJsonValue &header : headers) {
            if (header[QStringLiteral("name")].toString().compare(QLatin1String("Location"), Qt::CaseInsensitive) == 0)
                location = header[QStringLiteral("value")].toString();
        }
    }
    const QUrl from(params.value(QStringLiteral("request")).toObject().value(QStringLiteral("url")).toString());
    if (!location.isEmpty() && !Shown.contains(from.resolved(QUrl(location)).scheme()))
        // Aborted, as the page's own navigation there is: no error page, the page stays.
        return {QStringLiteral("Fetch.failRequest"),
                {{QStringLiteral("requestId"), request}, {QStringLiteral("errorReason"), QStringLiteral("Aborted")}}};
    return {QStringLiteral("Fetch.continueRequest"), {{QStringLiteral("requestId"), request}}};
}

void TChromiumSchemeGuard::Attached()
{
    Command(QStringLiteral("Page.addScriptToEvaluateOnNewDocument"),
            {{QStringLiteral("source"), Guard()}, {QStringLiteral("worldName"), OurWorld()}});
}

void TChromiumSchemeGuard::FrameAttached(const Send &frame)
{
    frame(QStringLiteral("Page.addScriptToEvaluateOnNewDocument"),
          {{QStringLiteral("source"), Guard()}, {QStringLiteral("worldName"), OurWorld()}}, {});
}
