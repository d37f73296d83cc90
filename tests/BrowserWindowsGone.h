#pragma once

#include "DesktopPopups.h"
#include "PageTestHelpers.h"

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
