#pragma once

#include <QPointer>
#include <QWidget>

// The boss-key settings window: small, frameless, always on top, hidden until asked for.
class TsetupWin : public QWidget
{
    Q_OBJECT
public:
    explicit TsetupWin(QWidget *parent = nullptr);

private:
    void FormCreate();
};

extern QPointer<TsetupWin> setupWin;
