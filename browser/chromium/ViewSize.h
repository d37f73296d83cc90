#pragma once

#include "Part.h"

#include <QSize>

class TDevToolsPipe;

// The browser sometimes leaves a page at its window's old size: a resize of the window while a navigation
// is being committed reaches the window (its bounds are new) but not the new document's view, which stays
// at the old size until the window's next resize. Once a document is up its window's size as the page
// sees it (outerWidth, outerHeight) is checked, and the window is sized off and back when it is stale.
class TChromiumViewSize : public TChromiumPart
{
    Q_OBJECT
public:
    // `target` is the page's; `size` is its window's size in the browser's pixels.
    TChromiumViewSize(Send send, TDevToolsPipe *pipe, std::function<QString()> target, std::function<QSize()> size,
                      QObject *parent);

    bool PageEvent(const QString &method, const QJsonObject &params) override;

private:
    // On the browser's own session.
    void Browser(const QString &method, const QJsonObject &params, Done done);
    void Check();
    void Refit(const QSize &size);

    TDevToolsPipe *FPipe;
    std::function<QString()> FTarget;
    std::function<QSize()> FSize;
};
