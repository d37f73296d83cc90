#pragma once

#include <QObject>

class QWidget;

// The page area while the browser starts again after it died: drawn in our offline page's style, not
// left with whatever the screen had there. Also, for good, where no page can be shown on this desktop.
class TComingBack : public QObject
{
    Q_OBJECT
public:
    explicit TComingBack(QWidget *host);

    bool IsShown() const { return FShown; }

public Q_SLOTS:
    void Show();
    void Hide();
    void ShowUnavailable();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Paint();

    QWidget *FHost;
    bool FShown = false;
    bool FForGood = false;
};
