// A drag source as a file manager is one: a small window at X,Y, always on top, that drags the file FILE
// (as its URL) the moment the pointer presses it, offering copy, move and link with move first. Prints
// "ready" once it can be pressed, then the action the drop ended in (copy, move, link or ignore), and ends.
//   dragsource FILE X Y

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QWindow>
#include <cstdio>

namespace {

class TSource : public QWidget
{
public:
    explicit TSource(const QString &file)
        : FFile(file)
    {
        setWindowTitle(QStringLiteral("drag source"));
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        setStyleSheet(QStringLiteral("background: #d08030"));
        setFixedSize(80, 60);
    }

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        auto *data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(FFile)});
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::MoveAction);
        const char *name = done == Qt::CopyAction ? "copy"
            : done == Qt::MoveAction              ? "move"
            : done == Qt::LinkAction              ? "link"
                                                  : "ignore";
        std::printf("%s\n", name);
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QApplication::quit);
    }

private:
    QString FFile;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: dragsource FILE X Y\n");
        return 2;
    }
    TSource source(QString::fromLocal8Bit(argv[1]));
    source.move(QString::fromLatin1(argv[2]).toInt(), QString::fromLatin1(argv[3]).toInt());
    source.show();
    // Ready once the server shows it where it was asked to be, above the others.
    auto *ready = new QTimer(&app);
    QObject::connect(ready, &QTimer::timeout, [&] {
        if (!source.windowHandle() || !source.windowHandle()->isExposed())
            return;
        ready->stop();
        std::printf("ready\n");
        std::fflush(stdout);
    });
    ready->start(20);
    return app.exec();
}
