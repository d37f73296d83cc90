#include "SetupForm.h"

#include "ErrorBox.h"

QPointer<TsetupWin> setupWin;

TsetupWin::TsetupWin(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
{
    setupWin = this;
    setObjectName(QStringLiteral("setupWin"));
    setFixedSize(349, 164);
    GuardedCall([this] { FormCreate(); });
}

void TsetupWin::FormCreate() {}
