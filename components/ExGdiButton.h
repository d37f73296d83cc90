#pragma once

#include <QByteArray>
#include <QImage>
#include <QPushButton>

class QPainter;

// A push button for a window whose whole look is one composed picture: it paints nothing itself but
// takes the mouse over its rectangle, follows the mouse through normal (0), hover (1) and pressed (2),
// and draws the picture of its state into the owner's picture when asked.
class ExGdiButton : public QPushButton
{
    Q_OBJECT
public:
    enum State { Normal = 0, Hover = 1, Pressed = 2 };

    explicit ExGdiButton(QWidget *parent = nullptr);

    // Pictures are encoded image files (PNG); an empty array is no picture.
    const QByteArray &PictureNormal() const { return FPictureNormal; }
    const QByteArray &PictureHover() const { return FPictureHover; }
    const QByteArray &PicturePress() const { return FPicturePress; }
    void SetPictureNormal(const QByteArray &picture);
    void SetPictureHover(const QByteArray &picture);
    void SetPicturePress(const QByteArray &picture);

    // True when the owner should recompose; every call counts, so the owner asks every button each time.
    bool StateIsChanged();
    void DrawLayerImage(QPainter &painter);

    int state() const { return FState; }
    int lastState() const { return FLastState; }
    bool mouseHeld() const { return FMouseHeld; }
    bool mouseInside() const { return FMouseInside; }

Q_SIGNALS:
    void OnMouseEnter(ExGdiButton *sender);
    void OnMouseLeave(ExGdiButton *sender);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

    virtual void DoMouseEnter(ExGdiButton *sender);
    virtual void DoMouseLeave(ExGdiButton *sender);

private:
    void SetState(int state);
    const QImage *GetStateImage();
    static void PictureToImage(const QByteArray &picture, QImage &slot);

    QByteArray FPictureNormal;
    QByteArray FPictureHover;
    QByteArray FPicturePress;
    QImage FImageNormal; // decoded once, on first use; never remade
    QImage FImageHover;
    QImage FImagePress;
    bool FMouseHeld = false;
    bool FMouseInside = false;
    int FState = Normal;
    int FLastState = Normal;
};
