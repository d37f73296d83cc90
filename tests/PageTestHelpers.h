#pragma once

#include "DesktopInput.h"
#include "OpenedLog.h"
#include "PageHost.h"
#include "ProcessTree.h"
#include "chromium/Browser.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <unistd.h>

// The demo portal's address, where a test of the pages starts: on the test desktop's X server, with the
// portal's ports given. Empty, saying which is missing, otherwise.
inline QString DemoPortalBase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        qWarning("not on X but on %s", qPrintable(QGuiApplication::platformName()));
        return {};
    }
    const QString port = qEnvironmentVariable("ZORVEK_DEMO_BASE_PORT");
    if (port.isEmpty())
        qWarning("no demo portal: ZORVEK_DEMO_BASE_PORT is not set");
    return port.isEmpty() ? QString() : QStringLiteral("http://127.0.0.1:") + port;
}

// The result of a script run in the page's own script world, as the page's scripts see it.
inline QVariant RunPageScriptAndWait(TPageHost *host, const QString &code, int timeout = 10000)
{
    const auto answer = std::make_shared<std::optional<QVariant>>();
    host->RunScript(code, [answer](const QVariant &value) { *answer = value; });
    if (!QTest::qWaitFor([&] { return answer->has_value(); }, timeout))
        qWarning("page script did not answer");
    return answer->value_or(QVariant());
}

// The demo game page's state as its script tells it (window.ztState); empty while no such page answers.
inline QJsonObject GamePageState(TPageHost *host, int timeout = 10000)
{
    const QString json
        = RunPageScriptAndWait(host, QStringLiteral("window.ztState ? window.ztState() : ''"), timeout).toString();
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

// Waits by the clock (QTRY_* counts its steps, not the time a blocking look takes) until the page's
// state has `value` under `key`; each look waits a second at most for the page's answer.
inline bool GamePageStateBecomes(TPageHost *host, const QString &key, const QJsonValue &value, int timeout = 10000)
{
    return QTest::qWaitFor([&] { return GamePageState(host, 1000).value(key) == value; }, timeout);
}

// The demo portal's request log, one "PORT METHOD PATH" line a request.
inline QStringList PortalRequests()
{
    QFile log(qEnvironmentVariable("ZORVEK_PORTAL_LOG"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// How many requests for exactly this path and query the portal has logged.
inline qsizetype PortalRequestCount(const QString &pathAndQuery)
{
    qsizetype n = 0;
    for (const QString &line : PortalRequests())
        n += line.endsWith(QLatin1Char(' ') + pathAndQuery) ? 1 : 0;
    return n;
}

// The schemes test page reports each click on one of its controls (its id) to the portal.
inline QString SchemesClickBeacon(const QString &id)
{
    return QStringLiteral("/ztweb/beacon?page=schemes&ev=click&id=") + id;
}

// A real click on `view` at `at`, in its own (CSS) pixels at `zoom`.
inline bool ClickPage(TPageHost *view, QPointF at, qreal zoom = 1.0)
{
    if (!DesktopInput::movePointer(view->mapToGlobal((at * zoom).toPoint())))
        return false;
    QTest::qWait(100);
    return DesktopInput::xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

// A new window asked for by a click on `view` (a button put over its top left corner) for the web:
// handed over to the desktop's browser after anything asked for before it. The address once the
// desktop's browser has it; empty, saying so, when it never came.
inline QString HandOverLast(TPageHost *view, qreal zoom = 1.0)
{
    const QString address
        = QStringLiteral("http://127.0.0.1:%1/?last=1").arg(qEnvironmentVariable("ZORVEK_DEMO_BASE_PORT").toInt() + 3);
    RunPageScriptAndWait(view,
                         QStringLiteral("var last = document.createElement('button');"
                                        "last.style = 'position:fixed;left:0;top:0;width:120px;height:80px;"
                                        "z-index:2147483647';"
                                        "last.onclick = function () { window.open('%1'); };"
                                        "document.body.appendChild(last); 1")
                             .arg(address));
    if (!ClickPage(view, QPointF(60, 40), zoom)
        || !QTest::qWaitFor([&] { return opened().contains(address); }, 10000)) {
        qWarning("the last hand-over never came; opened: %s", qPrintable(opened().join(QLatin1Char(' '))));
        return {};
    }
    return address;
}

// Clicks, as a player would, each control of the schemes test page on `view`: every way a page can ask for
// file:, javascript:, data: or a custom scheme. Each click comes on the test page (`load` brings it back
// where the click before took the page elsewhere) once its loads have ended, at `zoom`, and the page
// reports it before the next. Then a window for the web from a click on the page, handed over last.
// Gives that one's address; empty, saying why, on a failure.
inline QString ClickEverySchemeControl(TPageHost *view, const std::function<bool()> &load, qreal zoom = 1.0)
{
    QSignalSpy starts(view, &TPageHost::LoadStarted);
    QSignalSpy ends(view, &TPageHost::LoadFinished);
    const auto onThePage = [&] {
        if (!view->Address().path().endsWith(QStringLiteral("/test/schemes")) && !load())
            return false;
        // javascript:alert(1) would wait for an answer. A round trip to the page, too, after which a
        // navigation the last click began has started here.
        RunPageScriptAndWait(view, QStringLiteral("window.alert = function () {}"));
        // A refused navigation ends as a load too, and the launcher zooms its page to its own fit after
        // every load: zoomed for the click once that is over.
        if (!QTest::qWaitFor([&] { return ends.size() >= starts.size(); }, 10000))
            return false;
        view->SetZoomFactor(zoom);
        return true;
    };
    const QStringList kinds
        = {QStringLiteral("nav"), QStringLiteral("blank"), QStringLiteral("open"), QStringLiteral("go")};
    const QStringList names
        = {QStringLiteral("file"), QStringLiteral("js"), QStringLiteral("data"), QStringLiteral("custom")};
    for (qsizetype column = 0; column < kinds.size(); ++column) {
        for (qsizetype row = 0; row < names.size(); ++row) {
            const QString id = kinds.at(column) + QLatin1Char('-') + names.at(row);
            if (!onThePage()) {
                qWarning("the schemes page did not come back before #%s: at %s", qPrintable(id),
                         qPrintable(view->Address().toString()));
                return {};
            }
            if (!RunPageScriptAndWait(view, QStringLiteral("!!document.getElementById('%1')").arg(id)).toBool()) {
                qWarning("no #%s on the page", qPrintable(id));
                return {};
            }
            const qsizetype hits = PortalRequestCount(SchemesClickBeacon(id));
            // The page reports the click on this very control; what it does next runs meanwhile.
            if (!ClickPage(view, QPointF(221 + 160 * column, 150 + 56 * row), zoom)
                || !QTest::qWaitFor([&] { return PortalRequestCount(SchemesClickBeacon(id)) == hits + 1; }, 10000)) {
                qWarning("the click on #%s did not reach the page", qPrintable(id));
                return {};
            }
        }
    }
    if (!onThePage()) {
        qWarning("the schemes page did not come back after the clicks: at %s", qPrintable(view->Address().toString()));
        return {};
    }
    return HandOverLast(view, zoom);
}

// "free" or "taken": whether another X client can grab KEYSYM with MODMASK now.
inline QString ProbeKey(const QString &keysym, int modifiers)
{
    QProcess probe;
    probe.start(qEnvironmentVariable("ZORVEK_XGRABKEY"),
                {QStringLiteral("--probe"), keysym, QString::number(modifiers)});
    probe.waitForFinished(10000);
    return QString::fromLatin1(probe.readAllStandardOutput()).trimmed();
}

// A picture of the desktop for a person to look at, when ZORVEK_SHOTS names a folder.
inline void SaveDesktopPicture(const QString &name)
{
    const QString folder = qEnvironmentVariable("ZORVEK_SHOTS");
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    QProcess import;
    import.start(
        QStringLiteral("import"),
        {QStringLiteral("-window"), QStringLiteral("root"), folder + QLatin1Char('/') + name + QStringLiteral(".png")});
    if (!import.waitForFinished(30000))
        qWarning("no desktop picture %s: import did not end", qPrintable(name));
}

// The pages of the program's browser, as it counts them; -1 without its answer.
inline int BrowserPageCount(int timeout = 10000)
{
    const auto count = std::make_shared<std::optional<int>>();
    TBrowser::Instance()->Pipe()->Send(
        QStringLiteral("Target.getTargets"), {}, {}, [count](const QJsonObject &result, const QString &error) {
            int pages = 0;
            for (const QJsonValue &target : result.value(QStringLiteral("targetInfos")).toArray())
                pages += target.toObject().value(QStringLiteral("type")).toString() == QLatin1String("page");
            *count = error.isEmpty() ? pages : -1;
        });
    if (!QTest::qWaitFor([&] { return count->has_value(); }, timeout))
        qWarning("the browser did not tell its pages");
    return count->value_or(-1);
}

// The launcher's page on `address`, in a hidden window of its own, as the program has it before any game
// window: it logs in (the cookie the game page wants), and it is the page the browser starts with, which
// opens the others, so it is kept while there are others. Null when it did not load.
inline std::unique_ptr<QWidget> LauncherPageOn(const QUrl &address, int timeout = 30000)
{
    auto holder = std::make_unique<QWidget>();
    holder->resize(800, 600);
    TPageHost *page = TPageHost::Create(TPageHost::Role::Launcher, holder.get());
    page->resize(holder->size());
    QSignalSpy loads(page, &TPageHost::LoadFinished);
    page->Load(address);
    if (!QTest::qWaitFor([&] { return !loads.isEmpty() && loads.last().at(0).toBool() && page->Address() == address; },
                         timeout)) {
        qWarning("the launcher page did not load: %s", qPrintable(page->Address().toString()));
        return nullptr;
    }
    return holder;
}
