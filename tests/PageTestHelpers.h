#pragma once

#include "PageHost.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>
#include <optional>

// The result of a script run in the page's own script world, as the page's scripts see it.
inline QVariant RunPageScriptAndWait(QWebEngineView *view, const QString &code, int timeout = 10000)
{
    const auto answer = std::make_shared<std::optional<QVariant>>();
    view->page()->runJavaScript(code, [answer](const QVariant &value) { *answer = value; });
    if (!QTest::qWaitFor([&] { return answer->has_value(); }, timeout))
        qWarning("page script did not answer");
    return answer->value_or(QVariant());
}

// The same through the page host's own face, on whichever engine draws its page.
inline QVariant RunPageScriptAndWait(TPageHost *host, const QString &code, int timeout = 10000)
{
    const auto answer = std::make_shared<std::optional<QVariant>>();
    host->RunScript(code, [answer](const QVariant &value) { *answer = value; });
    if (!QTest::qWaitFor([&] { return answer->has_value(); }, timeout))
        qWarning("page script did not answer");
    return answer->value_or(QVariant());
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
