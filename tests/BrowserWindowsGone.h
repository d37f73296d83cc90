#pragma once

#include "DesktopPopups.h"
#include "GameForm.h"
#include "PageHost.h"
#include "PageTestHelpers.h"

#include <QApplication>
#include <QTest>

// The browser's new windows, closed as they are handed over: its pages are back to `pages` within 10 s,
// and none of them is a window the window manager has (its clients were `clients`). `seen` says what was
// there when not.
inline bool BrowserWindowsGone(int pages, const QList<TDesktopPopup> &clients, QString *seen)
{
    const bool back = QTest::qWaitFor([&] { return BrowserPageCount(1000) == pages; }, 10000);
    const QString added = NewDesktopClients(clients, DesktopClients());
    *seen = QStringLiteral("the browser has %1 pages, had %2; new on the desktop: %3")
                .arg(BrowserPageCount())
                .arg(pages)
                .arg(added);
    return back && added == QLatin1String("none");
}

// The page hosts and game windows made since `before` (a browser window of ours, even a hidden one), named;
// empty when none.
inline QString MadeForNewWindows(const QWidgetList &before)
{
    QStringList made;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (!before.contains(widget) && (qobject_cast<TPageHost *>(widget) || qobject_cast<TgameWin *>(widget)))
            made << QString::fromLatin1(widget->metaObject()->className());
    }
    return made.join(QStringLiteral(", "));
}
