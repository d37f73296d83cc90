/*
 * Carries a page's alert, confirm and prompt to Qt dialogs and the answers back over the DevTools
 * protocol. The injected script turns a call into a synchronous request, which arrives as
 * Fetch.requestPaused; Asked decodes it, Ask queues it, ShowNext picks the next one and Show opens
 * it. The dialog's finished signal runs the stored Reply, which either fulfils the held request or
 * answers the browser's own dialog, and then ShowNext runs again. Navigation events keep FOrigins
 * and FPageOrigin current, and these decide whose site is named, counted and stopped.
 */
#include "Dialogs.h"

#include "PageDialogs.h"
#include "ShownGate.h"

#include <QCheckBox>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageBox>
#include <QUrl>

namespace {

// The .invalid ending is reserved and resolves nowhere, so a request that is not held fails and
// the script falls back to the browser's function. The script, FetchPattern and Asks all build on
// this one string and must go on agreeing.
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
    // Runs in each new document before the page's own scripts, so the page finds the functions
    // already replaced. The arg call puts the address in place of the script's %1, and fromLatin1
    // means the script has to stay within Latin-1.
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

// Navigation and detachment are noted and still give false; true comes back only for a held
// question of ours. The false passed to Navigated keeps a frame's load from being taken for the
// page loading again, which would clear the whole queue.
bool TChromiumDialogs::FrameEvent(const QString &method, const QJsonObject &params, const Send &frame)
{
    if (method == QLatin1String("Page.frameNavigated"))
        Navigated(params, false);
    else if (method == QLatin1String("Page.frameDetached"))
        Detached(params.value(QStringLiteral("frameId")).toString());
    // The browser's own dialog of a frame is told on the page's session.
    return method == QLatin1String("Fetch.requestPaused") && Asked(params, frame, false);
}

bool TChromiumDialogs::PageEvent(const QString &method, const QJsonObject &params)
{
    if (method == QLatin1String("Fetch.requestPaused"))
        return Asked(params, PageSession(), true);
    if (method == QLatin1String("Page.frameNavigated")) {
        Navigated(params, true);
        return false;
    }
    if (method == QLatin1String("Page.frameDetached")) {
        Detached(params.value(QStringLiteral("frameId")).toString());
        return false;
    }
    // The browser's own dialog joins the same queue as the script's questions, but its Reply goes
    // out as a command instead of a fulfilled request. For a frame not yet in FOrigins the origin
    // is cut from the dialog's address, leaving scheme, host and port.
    if (method == QLatin1String("Page.javascriptDialogOpening")) {
        const QString type = params.value(QStringLiteral("type")).toString();
        const QString frame = params.value(QStringLiteral("frameId")).toString();
        const QUrl address(params.value(QStringLiteral("url")).toString());
        TAsked asked {
            type,
            type == QLatin1String("beforeunload") ? PageDialogs::LeaveText()
                                                  : params.value(QStringLiteral("message")).toString(),
            params.value(QStringLiteral("defaultPrompt")).toString(),
            FOrigins.value(
                frame,
                address.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
                    .toString()),
            frame,
            [this](bool ok, const QString &value) {
                Command(QStringLiteral("Page.handleJavaScriptDialog"),
                        {{QStringLiteral("accept"), ok}, {QStringLiteral("promptText"), value}});
            },
            true};
        Ask(std::move(asked));
        return true;
    }
    if (method == QLatin1String("Page.javascriptDialogClosed")) {
        // Answered in the browser's own dialog: ours has nothing left to answer.
        FWaiting.removeIf([](const TAsked &asked) { return asked.Browser; });
        // FBrowserDialog keeps its last value after a dialog ends, so it means something only
        // while FOpen is set. Deleting a dialog does not emit finished, so no second answer is
        // sent, and ShowNext has to be called here by hand.
        if (FBrowserDialog && FOpen)
            delete FOpen;
        ShowNext();
        return true;
    }
    return false;
}

void TChromiumDialogs::Navigated(const QJsonObject &params, bool pageSession)
{
    const QJsonObject frame = params.value(QStringLiteral("frame")).toObject();
    const QString id = frame.value(QStringLiteral("id")).toString();
    const QString origin = frame.value(QStringLiteral("securityOrigin")).toString();
    // Only a frame without a parent on the page's session is the page itself. For others just the
    // origin is recorded, and the queue, the row count and the stopped sites stay as they are.
    if (!pageSession || frame.contains(QStringLiteral("parentId"))) {
        FOrigins.insert(id, origin);
        return;
    }
    // The page loaded again: what its old documents asked has no one left to answer, and its dialogs
    // may show again.
    FOrigins.clear();
    FOrigins.insert(id, origin);
    FPageOrigin = origin;
    FWaiting.clear();
    FRowOrigin.clear();
    FRow = 0;
    FStopped.clear();
    if (FOpen && !FBrowserDialog)
        delete FOpen;
}

// Walks the frame tree downwards, recording each frame's origin by id. FPageOrigin is filled only
// while empty, so a tree that arrives late does not replace what Navigated has set.
void TChromiumDialogs::Known(const QJsonObject &tree, bool pageSession)
{
    const QJsonObject frame = tree.value(QStringLiteral("frame")).toObject();
    const QString origin = frame.value(QStringLiteral("securityOrigin")).toString();
    FOrigins.insert(frame.value(QStringLiteral("id")).toString(), origin);
    if (pageSession && !frame.contains(QStringLiteral("parentId")) && FPageOrigin.isEmpty())
        FPageOrigin = origin;
    const QJsonArray children = tree.value(QStringLiteral("childFrames")).toArray();
    for (const QJsonValue &child : children)
        Known(child.toObject(), pageSession);
}

void TChromiumDialogs::Detached(const QString &frame)
{
    // Questions from the browser's own dialogs stay, as Page.javascriptDialogClosed is what
    // removes those. The rest have lost the document that waited for them, so they are dropped
    // without a reply.
    FWaiting.removeIf([&](const TAsked &asked) { return !asked.Browser && asked.Frame == frame; });
    if (FOpen && !FBrowserDialog && FOpenFrame == frame) {
        delete FOpen;
        ShowNext();
    }
}

bool TChromiumDialogs::Asked(const QJsonObject &params, const Send &session, bool pageSession)
{
    const QString request = params.value(QStringLiteral("requestId")).toString();
    const QString url = params.value(QStringLiteral("request")).toObject().value(QStringLiteral("url")).toString();
    if (!Asks(url))
        return false;
    const QUrl address(url);
    // The query is taken still encoded and decoded exactly once. A page's text %41 travels as
    // %2541 and comes out as %41 again; a second decoding would make it A. A query that is not a
    // JSON object gives empty fields.
    const QJsonObject asked
        = QJsonDocument::fromJson(QUrl::fromPercentEncoding(address.query(QUrl::FullyEncoded).toUtf8()).toUtf8())
              .object();
    // Who asks is the browser's word, never the page's.
    const QString frame = params.value(QStringLiteral("frameId")).toString();
    // The reply keeps its own copy of the session and the request id, since the player may answer
    // long after this method has returned. The page's script stays blocked until that reply is
    // sent.
    TAsked question {asked.value(QStringLiteral("type")).toString(),
                     asked.value(QStringLiteral("text")).toString(),
                     asked.value(QStringLiteral("value")).toString(),
                     FOrigins.value(frame),
                     frame,
                     [session, request](bool ok, const QString &value) {
                         // The script reads ok and value from this JSON. It is sent as base64
                         // because Fetch.fulfillRequest takes its body in that form.
                         const QByteArray body
                             = QJsonDocument(QJsonObject {{QStringLiteral("ok"), ok}, {QStringLiteral("value"), value}})
                                   .toJson(QJsonDocument::Compact);
                         // The request crosses origins, so without the Access-Control-Allow-Origin
                         // header the browser would refuse the script the response, and the script
                         // would then call the browser's own function after the player had already
                         // answered ours.
                         const auto header = [](const QString &name, const QString &value) {
                             return QJsonObject {{QStringLiteral("name"), name}, {QStringLiteral("value"), value}};
                         };
                         session(
                             QStringLiteral("Fetch.fulfillRequest"),
                             {{QStringLiteral("requestId"), request},
                              {QStringLiteral("responseCode"), 200},
                              {QStringLiteral("responseHeaders"),
                               QJsonArray {header(QStringLiteral("Content-Type"), QStringLiteral("application/json")),
                                           header(QStringLiteral("Access-Control-Allow-Origin"), QStringLiteral("*"))}},
                              {QStringLiteral("body"), QString::fromLatin1(body.toBase64())}},
                             {});
                     },
                     false};
    if (FOrigins.contains(frame)) {
        Ask(std::move(question));
        return true;
    }
    // A document committed while its process was starting tells no frameNavigated: its session knows it.
    session(QStringLiteral("Page.getFrameTree"), {},
            [this, question = std::move(question), pageSession](const QJsonObject &result) mutable {
                // Known has to run before the lookup, which would otherwise find nothing. If the
                // tree lacks the frame too, the origin stays empty and the question is still
                // asked.
                Known(result.value(QStringLiteral("frameTree")).toObject(), pageSession);
                question.Origin = FOrigins.value(question.Frame);
                Ask(std::move(question));
            });
    // True although the question may still be waiting for its frame tree: the request is ours and
    // will be answered later.
    return true;
}

// A page leaving is always asked: a stopped page is never kept by it either.
bool TChromiumDialogs::Stopped(const TAsked &asked) const
{
    return asked.Type != QLatin1String("beforeunload") && FStopped.contains(asked.Origin);
}

void TChromiumDialogs::Ask(TAsked asked)
{
    if (Stopped(asked)) {
        // As dismissed: alert's OK, confirm's false, prompt's null.
        asked.Reply(false, QString());
        return;
    }
    FWaiting.append(std::move(asked));
    ShowNext();
}

void TChromiumDialogs::ShowNext()
{
    // While the window is hidden the page waits for its answer, as in a background tab.
    TShownGate *gate = TShownGate::Of(FHost);
    // Calling this again at any time does no harm: with a dialog open or nothing waiting, it does
    // nothing.
    if (!FOpen && !FWaiting.isEmpty() && !gate->IsOpen()) {
        gate->WhenShown(this, [this] { ShowNext(); });
        return;
    }
    while (!FOpen && !FWaiting.isEmpty()) {
        const TAsked asked = FWaiting.takeFirst();
        // Checked again although Ask did so, because the player may have stopped this site while
        // the question waited. The loop goes on past such questions until Show sets FOpen or the
        // queue is empty.
        if (Stopped(asked))
            asked.Reply(false, QString());
        else
            Show(asked);
    }
}

// Opened, not run: the host goes on hearing the browser while the page waits for the answer.
void TChromiumDialogs::Show(const TAsked &asked)
{
    QWidget *owner = FHost->window();
    // Any frame of another site than the page's is named: an ad's password prompt never looks like the
    // game's own.
    const QString from
        = asked.Origin == FPageOrigin && !FPageOrigin.isEmpty() ? QString() : PageDialogs::FromLine(QUrl(asked.Origin));
    // Counts dialogs shown one after another for the same origin. Sites A, A, A give 1, 2, 3, and
    // the third offers to stop; A, A, B, A give 1, 2, 1, 1, and none does. Questions answered as
    // stopped do not reach this count.
    FRow = asked.Origin == FRowOrigin ? FRow + 1 : 1;
    FRowOrigin = asked.Origin;
    QDialog *dialog = nullptr;
    std::function<void(int)> answered;
    // Copied because asked belongs to the loop in ShowNext and is gone by the time the player
    // answers.
    const Answer reply = asked.Reply;
    if (asked.Type == QLatin1String("prompt")) {
        auto *prompt = PageDialogs::Prompt(asked.Text, asked.Value, owner, from);
        answered = [prompt, reply](int result) { reply(result == QDialog::Accepted, prompt->textValue()); };
        dialog = prompt;
    } else if (asked.Type == QLatin1String("alert")) {
        dialog = PageDialogs::Alert(asked.Text, owner, from);
        answered = [reply](int) { reply(true, QString()); };
    } else {
        // Takes confirm and beforeunload, and also any type that is neither prompt nor alert.
        auto *box = PageDialogs::Confirm(asked.Text, owner, from);
        answered = [box, reply](int) { reply(PageDialogs::Confirmed(box), QString()); };
        dialog = box;
    }
    QCheckBox *stop
        = FRow > 2 && asked.Type != QLatin1String("beforeunload") ? PageDialogs::OfferStop(dialog) : nullptr;
    // The order matters. The site is stopped first, so that ShowNext dismisses its waiting
    // questions at once. FOpen is cleared by hand because a dialog deleted on close still exists
    // at this point, and ShowNext would take it for an open one.
    connect(dialog, &QDialog::finished, this, [this, dialog, stop, answered, origin = asked.Origin](int result) {
        if (stop && stop->isChecked())
            FStopped.insert(origin);
        answered(result);
        if (FOpen == dialog)
            FOpen = nullptr;
        ShowNext();
    });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Set together before opening, since Detached, Navigated and the closed event judge the open
    // dialog by these three fields.
    FOpen = dialog;
    FOpenFrame = asked.Frame;
    FBrowserDialog = asked.Browser;
    dialog->open();
}
