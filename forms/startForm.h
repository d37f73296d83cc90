#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

// The launcher: a frameless window whose whole look is one composed picture with per-pixel alpha.
class TstartWin : public QWidget
{
    Q_OBJECT
public:
    explicit TstartWin(QWidget *parent = nullptr);
    ~TstartWin() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void FormDestroy();
    bool FormCloseQuery();
    void UpdateLayer();

    QImage FBackground;
    QImage FLayer;
    QPoint FDragOrigin;
    bool FDragPending = false;
    bool FManualDrag = false;
};

extern QPointer<TstartWin> startWin;
