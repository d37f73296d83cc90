#include "NewWindows.h"

#include "ShownGate.h"

#include <QWidget>

TChromiumNewWindows::TChromiumNewWindows(Send send, Close close, QWidget *host)
    : TChromiumPart(std::move(send), host)
    , FHost(host)
    , FClose(std::move(close))
{
}

void TChromiumNewWindows::Created(const QString &targetId)
{
    FClose(targetId);
}

bool TChromiumNewWindows::PageEvent(const QString &method, const QJsonObject &params)
{
    return WindowOpen(method, params);
}

// A frame of another site's tells of its own windows in its own session.
bool TChromiumNewWindows::FrameEvent(const QString &method, const QJsonObject &params, const Send &)
{
    return WindowOpen(method, params);
}

bool TChromiumNewWindows::WindowOpen(const QString &method, const QJsonObject &params)
{
    if (method != QLatin1String("Page.windowOpen"))
        return false;
    const QUrl address(params.value(QStringLiteral("url")).toString());
    // The program's own pages, opened from the first one, and windows that name no address yet.
    if (address.isEmpty() || address.scheme() == QLatin1String("about"))
        return true;
    // A page opening windows by itself hands the desktop none; nor does one in a hidden window, which no
    // click can have reached since (the browser counts one from a few seconds before).
    if (params.value(QStringLiteral("userGesture")).toBool() && TShownGate::Of(FHost)->IsOpen())
        Q_EMIT Requested(address);
    return true;
}
