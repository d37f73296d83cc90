#include "NewWindows.h"

namespace {

bool IsNamed(const QUrl &address)
{
    return !address.isEmpty() && address.scheme() != QLatin1String("about");
}

} // namespace

TChromiumNewWindows::TChromiumNewWindows(Send send, Close close, QObject *parent)
    : TChromiumPart(std::move(send), parent)
    , FClose(std::move(close))
{
}

void TChromiumNewWindows::Created(const QString &targetId, const QUrl &address)
{
    FClose(targetId);
    if (IsNamed(address))
        Named(address);
    else if (!FAsked.isEmpty())
        Q_EMIT Requested(FAsked.takeFirst());
    else
        FUnnamed.append(targetId);
}

void TChromiumNewWindows::Changed(const QString &targetId, const QUrl &address)
{
    if (IsNamed(address) && FUnnamed.removeOne(targetId))
        Named(address);
}

void TChromiumNewWindows::Named(const QUrl &address)
{
    if (!FAsked.removeOne(address))
        FNamed.append(address);
    Q_EMIT Requested(address);
}

bool TChromiumNewWindows::PageEvent(const QString &method, const QJsonObject &params)
{
    if (method != QLatin1String("Page.windowOpen"))
        return false;
    const QUrl address(params.value(QStringLiteral("url")).toString());
    // The program's own pages, opened from the first one.
    if (address.scheme() == QLatin1String("about") && address.fragment().startsWith(QLatin1String("zorvek-page-")))
        return true;
    // A page opening windows by itself hands the desktop none.
    if (FNamed.removeOne(address) || !params.value(QStringLiteral("userGesture")).toBool())
        return true;
    if (!FUnnamed.isEmpty()) {
        FUnnamed.removeFirst();
        Q_EMIT Requested(address);
    } else {
        FAsked.append(address);
    }
    return true;
}
