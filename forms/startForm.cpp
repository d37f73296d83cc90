#include "startForm.h"

#include "LaunchProfile.h"
#include "Mywinex.h"

#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

QPointer<TstartWin> startWin;

static const LaunchProfile Profile;

TstartWin::TstartWin(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint)
{
    startWin = this;
    setObjectName(QStringLiteral("startWin"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(1024, 793);
    LoadResourceImage(QStringLiteral("bg"), QStringLiteral("RCDATA"), FBackground);
    UpdateLayer();
    FormCreate();
}

TstartWin::~TstartWin()
{
    FormDestroy();
}

void TstartWin::FormCreate()
{
    setWindowTitle(Profile.DisplayName);
}

void TstartWin::FormDestroy() {}

void TstartWin::UpdateLayer()
{
    FLayer = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    FLayer.fill(Qt::transparent);
    QPainter painter(&FLayer);
    painter.setOpacity(254.0 / 255.0);
    if (!FBackground.isNull())
        painter.drawImage(rect(), FBackground);
    painter.end();
    // Fully transparent points let the mouse through, with or without a compositor.
    setMask(QBitmap::fromImage(FLayer.createAlphaMask(Qt::ThresholdAlphaDither)));
    update();
}

void TstartWin::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, FLayer);
}

void TstartWin::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        FDragPending = true;
        FManualDrag = false;
        FDragOrigin = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
}

void TstartWin::mouseMoveEvent(QMouseEvent *event)
{
    if (FDragPending) {
        // The system move starts on the first move after the press, so that the release is not lost.
        FDragPending = false;
        FManualDrag = !(windowHandle() && windowHandle()->startSystemMove());
    }
    if (FManualDrag)
        move(event->globalPosition().toPoint() - FDragOrigin);
}

void TstartWin::mouseReleaseEvent(QMouseEvent *)
{
    FDragPending = false;
    FManualDrag = false;
}

bool TstartWin::FormCloseQuery()
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("登录器"), QStringLiteral("你确定要退出微端？"),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("QuitBox"));
    return box.exec() == QMessageBox::Ok;
}

void TstartWin::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    QCoreApplication::quit();
}
