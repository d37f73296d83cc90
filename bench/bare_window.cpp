// The yardstick for the launcher's first picture: a bare frameless Qt window showing one PNG with its
// alpha, nothing else. With ZORVEK_TRACE=1 it prints "main" and "window-painted" the way the launcher
// prints its milestones. Usage: bare_window [picture.png]
#include "Trace.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <QWindow>

namespace {

class BareWindow : public QWidget
{
public:
    explicit BareWindow(const QString &path)
        : QWidget(nullptr, Qt::FramelessWindowHint)
        , FPicture(path)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setWindowTitle(QStringLiteral("bare_window"));
        resize(FPicture.isNull() ? QSize(1024, 793) : FPicture.size());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawPixmap(0, 0, FPicture);
        painter.end();
        // Same moment as the launcher's: after the first exposed paint has been flushed.
        if (!FSeen && windowHandle() && windowHandle()->isExposed()) {
            FSeen = true;
            QMetaObject::invokeMethod(
                this, [] { TraceMilestone("window-painted"); }, Qt::QueuedConnection);
        }
    }

private:
    QPixmap FPicture;
    bool FSeen = false;
};

} // namespace

int main(int argc, char *argv[])
{
    TraceMilestone("main");
    QApplication app(argc, argv);
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(ZORVEK_BARE_PICTURE);
    BareWindow window(path);
    window.show();
    return app.exec();
}
