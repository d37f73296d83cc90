#pragma once

#include <QPixmap>
#include <QWidget>

// A picture control: paints its displayed picture at the top-left corner (or stretched over the whole
// control), optionally resizing itself to the picture. It takes no focus and consumes the mouse input
// that reaches it, reporting presses, moves, releases, clicks and double clicks.
class ExImage : public QWidget
{
    Q_OBJECT
public:
    explicit ExImage(QWidget *parent = nullptr);

    QPixmap Picture() const { return FPicture; }
    void SetPicture(const QPixmap &picture);

    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool on);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool on);

Q_SIGNALS:
    void OnMouseDown(Qt::MouseButton button, const QPointF &globalPos);
    void OnMouseMove(Qt::MouseButtons buttons, const QPointF &globalPos);
    void OnMouseUp(Qt::MouseButton button, const QPointF &globalPos);
    // A left press and release over the control (not the release that ends a double click).
    void OnClick();
    void OnDblClick();

protected:
    virtual void MouseDown(Qt::MouseButton button, const QPointF &globalPos);
    virtual void MouseUp(Qt::MouseButton button, const QPointF &globalPos);

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void Press(QMouseEvent *event, bool doubleClick);

    QPixmap FPicture;
    QPixmap FShown; // FPicture for the screen it was last painted on
    bool FAutoSize = false;
    bool FStretch = false;
    bool FClickPending = false;
};

// A picture button: copies its normal, hover or pressed picture into the displayed one as the mouse
// enters, leaves, presses and releases. Only a picture that is not empty is ever copied; the disabled
// picture is kept but never shown, and a disabled button ignores enter and leave.
class ExImageButton : public ExImage
{
    Q_OBJECT
public:
    explicit ExImageButton(QWidget *parent = nullptr);

    QPixmap PictureNormal() const { return FPictureNormal; }
    QPixmap PictureHover() const { return FPictureHover; }
    QPixmap PicturePress() const { return FPicturePress; }
    QPixmap PictureDisable() const { return FPictureDisable; }
    void SetPictureNormal(const QPixmap &picture);
    void SetPictureHover(const QPixmap &picture);
    void SetPicturePress(const QPixmap &picture);
    void SetPictureDisable(const QPixmap &picture);

    bool MouseHeld() const { return FMouseHeld; }
    bool MouseInside() const { return FMouseInside; }

Q_SIGNALS:
    void OnMouseEnter(QObject *sender);
    void OnMouseLeave(QObject *sender);

protected:
    virtual void DoMouseEnter(QObject *sender);
    virtual void DoMouseLeave(QObject *sender);
    void CMMouseEnter();
    void CMMouseLeave();

    void MouseDown(Qt::MouseButton button, const QPointF &globalPos) override;
    void MouseUp(Qt::MouseButton button, const QPointF &globalPos) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void ShowIfPresent(const QPixmap &picture);

    QPixmap FPictureNormal;
    QPixmap FPictureHover;
    QPixmap FPicturePress;
    QPixmap FPictureDisable;
    bool FMouseHeld = false;
    bool FMouseInside = false;
};
