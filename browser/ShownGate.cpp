#include "ShownGate.h"

#include <QDialog>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

QList<TShownGate *> &Gates()
{
    static QList<TShownGate *> gates;
    return gates;
}

} // namespace

TShownGate *TShownGate::Of(QWidget *widget)
{
    QWidget *window = widget->window();
    auto *gate = window->findChild<TShownGate *>(QString(), Qt::FindDirectChildrenOnly);
    return gate ? gate : new TShownGate(window);
}

TShownGate::TShownGate(QWidget *window)
    : QObject(window)
    , FWindow(window)
    , FOpen(window->isVisible())
{
    window->installEventFilter(this);
    Gates().append(this);
}

TShownGate::~TShownGate()
{
    Gates().removeOne(this);
}

void TShownGate::OpenWithTheProgram()
{
    FWithTheProgram = true;
    Update();
}

bool TShownGate::Shows() const
{
    // A minimised window keeps its visibility: only hide() and show() count.
    if (FWindow->isVisible())
        return true;
    return FWithTheProgram
        && std::any_of(Gates().cbegin(), Gates().cend(), [](const TShownGate *g) { return g->FWindow->isVisible(); });
}

void TShownGate::WhenShown(QObject *context, std::function<void()> what)
{
    if (IsOpen()) {
        what();
        return;
    }
    FWaiting.append({context, std::move(what)});
}

int TShownGate::Waiting() const
{
    return int(std::count_if(FWaiting.cbegin(), FWaiting.cend(), [](const TWaiting &w) { return w.Context; }));
}

bool TShownGate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FWindow && (event->type() == QEvent::Hide || event->type() == QEvent::Show)) {
        const QList<TShownGate *> gates = Gates();
        for (TShownGate *gate : gates)
            gate->Update();
    }
    return false;
}

void TShownGate::Update()
{
    const bool open = Shows();
    if (open == FOpen)
        return;
    FOpen = open;
    if (open) {
        // After the window's own show, so that the window manager has it before what stands over it.
        if (!std::exchange(FReleasing, true))
            QTimer::singleShot(0, this, &TShownGate::Release);
        return;
    }
    // A dialog of ours is a window of its own, which Qt leaves on the desktop when its owner goes.
    const QList<QDialog *> dialogs = FWindow->findChildren<QDialog *>(QString(), Qt::FindDirectChildrenOnly);
    for (QDialog *dialog : dialogs) {
        if (dialog->isVisible()) {
            FTakenAway.append(dialog);
            dialog->hide();
        }
    }
    Q_EMIT Changed();
}

void TShownGate::Release()
{
    FReleasing = false;
    // Hidden again before its turn: it all waits on.
    if (!FOpen)
        return;
    for (const QPointer<QWidget> &dialog : std::exchange(FTakenAway, {})) {
        if (dialog)
            dialog->show();
    }
    Q_EMIT Changed();
    // In the order asked; what runs may ask again, and may hide the window again.
    while (!FWaiting.isEmpty() && IsOpen()) {
        const TWaiting waiting = FWaiting.takeFirst();
        if (waiting.Context)
            waiting.What();
    }
}
