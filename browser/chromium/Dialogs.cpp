#include "Dialogs.h"

#include "PageDialogs.h"

#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageBox>
#include <QUrl>

namespace {

const QString AskAddress = QStringLiteral("https://zorvek-dialog.invalid/");

// In the page's own world, since that is where the page calls them: the same names and answers as the
// browser's, the page's script blocked until the player answers. Where the request cannot be made the
// browser's own function runs.
const char DialogScript[] = R"JS((function () {
    function ask(type, text, value) {
        var request = new XMLHttpRequest();
        request.open('GET', '%1?' + encodeURIComponent(JSON.stringify({type: type, text: text, value: value})), false);
        request.send();
        return JSON.parse(request.responseText);
    }
    function replace(name, ours) {
        var own = window[name];
        var f = {[name]: function () {
            try { return ours.apply(null, arguments); } catch (e) { return own.apply(window, arguments); }
        }}[name];
        Object.defineProperty(window, name, {value: f, writable: true, configurable: true, enumerable: true});
    }
    function text(args) { return args.length ? String(args[0]) : ''; }
    replace('alert', function () { ask('alert', text(arguments), ''); });
    replace('confirm', function () { return ask('confirm', text(arguments), '').ok; });
    replace('prompt', function () {
        var answer = ask('prompt', text(arguments), arguments.length > 1 ? String(arguments[1]) : '');
        return answer.ok ? answer.value : null;
    });
})();)JS";

} // namespace

TChromiumDialogs::TChromiumDialogs(Send send, QWidget *host)
    : TChromiumPart(std::move(send), host)
    , FHost(host)
{
}

QJsonObject TChromiumDialogs::FetchPattern()
{
    return {{QStringLiteral("urlPattern"), AskAddress + QLatin1Char('*')}};
}

bool TChromiumDialogs::Asks(const QString &address)
{
    return address.startsWith(AskAddress);
}

void TChromiumDialogs::Attached()
{
    Command(QStringLiteral("Page.addScriptToEvaluateOnNewDocument"),
            {{QStringLiteral("source"), QString::fromLatin1(DialogScript).arg(AskAddress)}});
}

void TChromiumDialogs::FrameAttached(const Send &frame)
{
    frame(QStringLiteral("Page.addScriptToEvaluateOnNewDocument"),
          {{QStringLiteral("source"), QString::fromLatin1(DialogScript).arg(AskAddress)}}, {});
    // The frame's requests are its own session's; of them only our questions are held.
    frame(QStringLiteral("Fetch.enable"), {{QStringLiteral("patterns"), QJsonArray {FetchPattern()}}}, {});
}

bool TChromiumDialogs::FrameEvent(const QString &method, const QJsonObject &params, const Send &frame)
{
    // The browser's own dialog of a frame is told on the page's session.
    return method == QLatin1String("Fetch.requestPaused") && Asked(params, frame);
}

bool TChromiumDialogs::PageEvent(const QString &method, const QJsonObject &params)
{
    if (method == QLatin1String("Fetch.requestPaused"))
        return Asked(params, PageSession());
    if (method == QLatin1String("Page.javascriptDialogOpening")) {
        const QString type = params.value(QStringLiteral("type")).toString();
        const QString text = type == QLatin1String("beforeunload") ? PageDialogs::LeaveText()
                                                                   : params.value(QStringLiteral("message")).toString();
        Show(type, text, params.value(QStringLiteral("defaultPrompt")).toString(),
             [this](bool ok, const QString &value) {
                 Command(QStringLiteral("Page.handleJavaScriptDialog"),
                         {{QStringLiteral("accept"), ok}, {QStringLiteral("promptText"), value}});
             });
        FBrowserDialog = true;
        return true;
    }
    if (method == QLatin1String("Page.javascriptDialogClosed")) {
        // Answered in the browser's own dialog: ours has nothing left to answer.
        if (FBrowserDialog && FOpen)
            delete FOpen;
        return true;
    }
    return false;
}

bool TChromiumDialogs::Asked(const QJsonObject &params, const Send &session)
{
    const QString request = params.value(QStringLiteral("requestId")).toString();
    const QString url = params.value(QStringLiteral("request")).toObject().value(QStringLiteral("url")).toString();
    if (!Asks(url))
        return false;
    const QUrl address(url);
    const QJsonObject asked
        = QJsonDocument::fromJson(QUrl::fromPercentEncoding(address.query(QUrl::FullyEncoded).toUtf8()).toUtf8())
              .object();
    Show(asked.value(QStringLiteral("type")).toString(), asked.value(QStringLiteral("text")).toString(),
         asked.value(QStringLiteral("value")).toString(), [session, request](bool ok, const QString &value) {
             const QByteArray body
                 = QJsonDocument(QJsonObject {{QStringLiteral("ok"), ok}, {QStringLiteral("value"), value}})
                       .toJson(QJsonDocument::Compact);
             const auto header = [](const QString &name, const QString &value) {
                 return QJsonObject {{QStringLiteral("name"), name}, {QStringLiteral("value"), value}};
             };
             session(QStringLiteral("Fetch.fulfillRequest"),
                     {{QStringLiteral("requestId"), request},
                      {QStringLiteral("responseCode"), 200},
                      {QStringLiteral("responseHeaders"),
                       QJsonArray {header(QStringLiteral("Content-Type"), QStringLiteral("application/json")),
                                   header(QStringLiteral("Access-Control-Allow-Origin"), QStringLiteral("*"))}},
                      {QStringLiteral("body"), QString::fromLatin1(body.toBase64())}},
                     {});
         });
    FBrowserDialog = false;
    return true;
}

// Opened, not run: the host goes on hearing the browser while the page waits for the answer.
void TChromiumDialogs::Show(const QString &type, const QString &text, const QString &value, Answer answer)
{
    QWidget *owner = FHost->window();
    QDialog *dialog = nullptr;
    if (type == QLatin1String("prompt")) {
        auto *prompt = PageDialogs::Prompt(text, value, owner);
        connect(prompt, &QDialog::finished, this,
                [prompt, answer](int result) { answer(result == QDialog::Accepted, prompt->textValue()); });
        dialog = prompt;
    } else if (type == QLatin1String("alert")) {
        dialog = PageDialogs::Alert(text, owner);
        connect(dialog, &QDialog::finished, this, [answer] { answer(true, QString()); });
    } else {
        auto *box = PageDialogs::Confirm(text, owner);
        connect(box, &QDialog::finished, this, [box, answer] { answer(PageDialogs::Confirmed(box), QString()); });
        dialog = box;
    }
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    FOpen = dialog;
    dialog->open();
}
