/*
 * Sends one Browser.setPermission command for each listed permission, with the setting denied,
 * without waiting for the answers; an error only leaves a warning in the log.
 */
#include "Permissions.h"

#include "DevToolsPipe.h"

#include <QJsonObject>

void RefusePagePermissions(TDevToolsPipe *pipe)
{
    static const char *const names[] = {"geolocation",     "notifications", "camera",         "microphone",
                                        "display-capture", "pointer-lock",  "clipboard-read", "midi"};
    for (const char *name : names) {
        QJsonObject permission {{QStringLiteral("name"), QString::fromLatin1(name)}};
        if (qstrcmp(name, "midi") == 0)
            permission.insert(QStringLiteral("sysex"), true);
        // No origin: every origin.
        pipe->Send(QStringLiteral("Browser.setPermission"),
                   {{QStringLiteral("permission"), permission}, {QStringLiteral("setting"), QStringLiteral("denied")}},
                   {}, [name](const QJsonObject &, const QString &error) {
                       // `name` points at a string literal, so the copied pointer is still good
                       // when the answer comes after the loop has ended.
                       if (!error.isEmpty())
                           qWarning("chromium keeps its own question for %s: %s", name, qPrintable(error));
                   });
    }
}
