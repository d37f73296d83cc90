#include "CloseRequest.h"

#include <QUuid>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace {

// In the page's own world, where its scripts call it; a word of its own per page, so that no page logs it
// by chance.
const char CloseText[] = R"JS((function (word) {
    Object.defineProperty(window, 'close', {
        value: function close() { console.info(word); }, writable: true, configurable: true
    });
})('%1');)JS";

} // namespace

QString InstallCloseRequest(QWebEnginePage *page)
{
    const QString word = QStringLiteral("zorvek-close-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QWebEngineScript script;
    script.setName(QStringLiteral("windowClose"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(QString::fromLatin1(CloseText).arg(word));
    page->scripts().insert(script);
    return word;
}
