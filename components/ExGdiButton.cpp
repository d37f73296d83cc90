#include "ExGdiButton.h"

#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>

ExGdiButton::ExGdiButton(QWidget *parent)
    : QPushButton(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setFlat(true);
}

void ExGdiButton::SetPictureNormal(const QByteArray &picture)
{
    FPictureNormal = picture;
    update();
}

void ExGdiButton::SetPictureHover(const QByteArray &picture)
{
    FPictureHover = picture;
}

void ExGdiButton::SetPicturePress(const QByteArray &picture)
{
    FPicturePress = picture;
}

void ExGdiButton::paintEvent(QPaintEvent *)
{
    // The owner draws the button into its own picture.
}

void ExGdiButton::SetState(int state)
{
    FLastState = FState;
    FState = state;
    update(); // the owner polls when it repaints
}

void ExGdiButton::mousePressEvent(QMouseEvent *event)
{
    QPushButton::mousePressEvent(event);
    // Every mouse button counts, and the press is kept here so that its release comes back here.
    event->accept();
    FMouseHeld = true;
    SetState(Pressed);
}

void ExGdiButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The click is delivered in here, while the state is still "pressed".
    QPushButton::mouseReleaseEvent(event);
    event->accept();
    FMouseHeld = false;
    SetState(FMouseInside ? Hover : Normal);
}

void ExGdiButton::enterEvent(QEnterEvent *)
{
    if (FMouseInside || !isEnabled())
        return;
    FMouseInside = true;
    SetState(Hover);
    DoMouseEnter(this);
}

void ExGdiButton::leaveEvent(QEvent *)
{
    if (!FMouseInside || !isEnabled())
        return;
    FMouseInside = false;
    SetState(FMouseHeld ? Pressed : Normal);
    DoMouseLeave(this);
}

void ExGdiButton::DoMouseEnter(ExGdiButton *sender)
{
    if (isSignalConnected(QMetaMethod::fromSignal(&ExGdiButton::OnMouseEnter))) {
        Q_EMIT OnMouseEnter(sender);
        update();
    }
}

void ExGdiButton::DoMouseLeave(ExGdiButton *sender)
{
    if (isSignalConnected(QMetaMethod::fromSignal(&ExGdiButton::OnMouseLeave))) {
        Q_EMIT OnMouseLeave(sender);
        update();
    }
}

bool ExGdiButton::StateIsChanged()
{
    const bool changed = FState != FLastState;
    if (FState == Normal)
        FLastState = Normal;
    return changed;
}

void ExGdiButton::PictureToImage(const QByteArray &picture, QImage &slot)
{
    const QImage decoded = QImage::fromData(picture);
    if (decoded.isNull()) {
        // Undecodable: the slot is filled all the same, draws nothing and is never retried.
        slot = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        slot.fill(Qt::transparent);
        return;
    }
    slot = decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

const QImage *ExGdiButton::GetStateImage()
{
    const std::pair<const QByteArray *, QImage *> slots[]
        = {{&FPictureNormal, &FImageNormal}, {&FPictureHover, &FImageHover}, {&FPicturePress, &FImagePress}};
    for (const auto &[picture, image] : slots) {
        if (!picture->isEmpty() && image->isNull())
            PictureToImage(*picture, *image);
    }
    if (FState == Normal && !FImageNormal.isNull())
        return &FImageNormal;
    if (FState == Hover && !FImageHover.isNull())
        return &FImageHover;
    if (FState == Pressed && !FImagePress.isNull())
        return &FImagePress;
    return FImageNormal.isNull() ? nullptr : &FImageNormal;
}

void ExGdiButton::DrawLayerImage(QPainter &painter)
{
    const QImage *image = GetStateImage();
    if (!image)
        return;
    const QRect bounds = geometry();
    if (image->size() == bounds.size()) {
        painter.drawImage(bounds.topLeft(), *image);
        return;
    }
    // Stretched to the bounds, as the design stretches a picture, pixel by pixel. A picture of another
    // resolution than the device's (the @2x one at scale 1.5) is resampled smoothly instead.
    const qreal deviceHeight = painter.deviceTransform().mapRect(QRectF(bounds)).height();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, qAbs(deviceHeight - image->height()) >= 0.5);
    painter.drawImage(bounds, *image);
    painter.restore();
}
