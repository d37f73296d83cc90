#pragma once

#include <QWidget>

// A thin line in the skin's gold that fills from the left as work goes on; while the amount is unknown a
// short piece runs along it. Mouse events go through to what lies below.
class TProgressLine : public QWidget
{
    Q_OBJECT
public:
    explicit TProgressLine(QWidget *parent = nullptr);

    // 0 to 100 shows the line that far, -1 an amount not known yet; hidden with done().
    void setPercent(int percent);
    void done();
    int percent() const { return FPercent; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    int FPercent = 0;
    int FPhase = 0;
    int FTimer = 0;
};
