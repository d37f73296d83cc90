#include "RepairNotice.h"

#include "startForm.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>

namespace {

constexpr int ShownMs = 8000;
constexpr int LineHeight = 34;

// Over the browser's window, which is a window of its own: the line is one too, above it.
class TRepairLine : public QLabel
{
public:
    TRepairLine(QWidget *pageArea, const QString &text, bool ok)
        : QLabel(text, pageArea)
    {
        setObjectName(QStringLiteral("RepairNotice"));
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_DeleteOnClose);
        setAlignment(Qt::AlignCenter);
        setStyleSheet(QStringLiteral("QLabel { background: %1; color: #f2d28a; padding: 0 12px; font-size: 14px; }")
                          .arg(ok ? QStringLiteral("#2a1d10") : QStringLiteral("#5a1a12")));
        Place();
        pageArea->installEventFilter(this);
        QTimer::singleShot(ShownMs, this, &QWidget::close);
        show();
        raise();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            Place();
        return false;
    }
    void mousePressEvent(QMouseEvent *) override { close(); }

private:
    void Place() { setGeometry(0, 0, parentWidget()->width(), LineHeight); }
};

} // namespace

void TellRepairOutcome(QWidget *pageArea, const QString &text, bool ok)
{
    if (startWin && startWin->ShowTrayMessage(text, ok))
        return;
    // The newest only.
    for (QWidget *old : pageArea->findChildren<QWidget *>(QStringLiteral("RepairNotice"), Qt::FindDirectChildrenOnly))
        old->close();
    new TRepairLine(pageArea, text, ok);
}
