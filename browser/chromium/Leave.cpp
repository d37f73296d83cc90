/*
 * Replaces the browser's beforeunload dialog with a message box over our window. Departing
 * remembers the command that takes the page away; when the dialog opens, PageEvent refuses it and
 * Ask puts the question once the window is shown. On a yes, Leave tells the script in the page to
 * skip one beforeunload and then sends the remembered command again. A departure has to be
 * recorded before its dialog opens, or the dialog is passed on.
 */
#include "Leave.h"

#include "PageDialogs.h"
#include "ShownGate.h"

#include <QMessageBox>
#include <QUuid>
#include <QWidget>

namespace {

// In the page's own world, first of all its scripts: once told, the next beforeunload, and only that one,
// reaches none of the page's handlers.
const char SkipScript[] = R"JS((function (word) {
    if (window !== top) return;
    var skip = false;
    document.addEventListener(word, function () { skip = true; }, true);
    window.addEventListener('beforeunload', function (e) {
        if (!skip) return;
        skip = false;
        e.stopImmediatePropagation();
    }, true);
})('%1');)JS";

} // namespace

TChromiumLeave::TChromiumLeave(Send send, QWidget *host)
    : TChromiumPart(std::move(send), host)
    , FHost(host)
    , FWord(QStringLiteral("zorvek-leave-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

// The latest departure replaces the one before; an empty method stands for none known.
void TChromiumLeave::Departing(const QString &method, const QJsonObject &params)
{
    FDepartureMethod = method;
    FDepartureParams = params;
}

void TChromiumLeave::Attached()
{
    // Named for no world, so it runs in the page's own. The word is letters, digits and dashes,
    // and fits between the script's single quotes without escaping.
    Command(QStringLiteral("Page.addScriptToEvaluateOnNewDocument"),
            {{QStringLiteral("source"), QString::fromLatin1(SkipScript).arg(FWord)}});
}

bool TChromiumLeave::PageEvent(const QString &method, const QJsonObject &params)
{
    if (method == QLatin1String("Page.frameNavigated")) {
        const QJsonObject frame = params.value(QStringLiteral("frame")).toObject();
        // A frame without a parent is the main one. Its navigation has gone through, so the
        // remembered departure is spent and must not be repeated for a later dialog; a child
        // frame's navigation leaves it alone.
        if (!frame.contains(QStringLiteral("parentId"))) {
            FMainFrame = frame.value(QStringLiteral("id")).toString();
            FDepartureMethod.clear();
        }
        return false;
    }
    if (method == QLatin1String("Page.frameRequestedNavigation")) {
        // A link that opens elsewhere, or one inside a child frame, does not take the page away
        // and is not remembered.
        if (params.value(QStringLiteral("frameId")).toString() == FMainFrame
            && params.value(QStringLiteral("disposition")).toString() == QLatin1String("currentTab"))
            Departing(QStringLiteral("Page.navigate"), {{QStringLiteral("url"), params.value(QStringLiteral("url"))}});
        return false;
    }
    // The close that follows our own refusal is swallowed here. Lowering the flag lets the close
    // of a dialog we did not answer pass on.
    if (method == QLatin1String("Page.javascriptDialogClosed") && FAnswered) {
        FAnswered = false;
        return true;
    }
    if (method != QLatin1String("Page.javascriptDialogOpening")
        || params.value(QStringLiteral("type")).toString() != QLatin1String("beforeunload")
        || FDepartureMethod.isEmpty())
        return false;
    // Raised before the answer goes out, so that the close event finds it set. The departure's
    // method moves into the waiting question below, which leaves none known: each departure is
    // asked about once.
    FAnswered = true;
    Command(QStringLiteral("Page.handleJavaScriptDialog"), {{QStringLiteral("accept"), false}});
    // Asked once the player can see it: the page stays meanwhile.
    TShownGate::Of(FHost)->WhenShown(this,
                                     [this, method = std::exchange(FDepartureMethod, QString()),
                                      params = FDepartureParams] { Ask(method, params); });
    return true;
}

// Opened, not run: the host goes on hearing the browser meanwhile.
void TChromiumLeave::Ask(const QString &method, const QJsonObject &params)
{
    QMessageBox *box = PageDialogs::Confirm(PageDialogs::LeaveText(), FHost->window());
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The box deletes itself through the event loop, after this signal, so its answer can still be
    // read here. Any other answer than yes sends nothing, and the page stays.
    connect(box, &QDialog::finished, this, [this, box, method, params] {
        if (PageDialogs::Confirmed(box))
            Leave(method, params);
    });
    box->open();
}

void TChromiumLeave::Leave(const QString &method, const QJsonObject &params)
{
    // Told from our world, where the page cannot stand in the way.
    Command(QStringLiteral("Page.createIsolatedWorld"),
            {{QStringLiteral("frameId"), FMainFrame}, {QStringLiteral("worldName"), OurWorld()}},
            [this, method, params](const QJsonObject &world) {
                // Worlds share the document's events though not their variables, so the listener
                // in the page's world hears this one. The departure waits for the reply: sent
                // earlier, its beforeunload could come before the skip is set.
                Command(QStringLiteral("Runtime.evaluate"),
                        {{QStringLiteral("expression"),
                          QStringLiteral("document.dispatchEvent(new Event('%1'))").arg(FWord)},
                         {QStringLiteral("contextId"), world.value(QStringLiteral("executionContextId"))}},
                        [this, method, params](const QJsonObject &) { Command(method, params); });
            });
}
