/*
 * Shows pixmaps in plain widgets and turns Qt's mouse events into signals. The event handlers sort
 * out clicks and double clicks, then call the virtual MouseDown and MouseUp; the button extends
 * these to emit through the base first and then swap the displayed picture with SetPicture. A slot
 * may delete the widget that is emitting, which is what the QPointer checks after signals are for.
 * An accessibility factory, registered at start-up, lets assistive tools press the button through
 * the same OnClick signal.
 */
#include "ExImageButton.h"

#include "Artwork.h"

#include <QAccessibleWidget>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

ExImage::ExImage(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

// Dropping FShown makes the next paint resample the new picture. Auto-size goes by logical pixels:
// a 64 x 64 picture with a pixel ratio of 2 makes the control 32 x 32. An empty picture leaves the
// size as it was.
void ExImage::SetPicture(const QPixmap &picture)
{
    FPicture = picture;
    FShown = QPixmap();
    if (FAutoSize && !FPicture.isNull())
        resize(FPicture.deviceIndependentSize().toSize());
    update();
}

// Setting the same picture again applies the resize at once; switching auto-size off keeps the
// current size.
void ExImage::SetAutoSize(bool on)
{
    FAutoSize = on;
    SetPicture(FPicture);
}

void ExImage::SetStretch(bool on)
{
    FStretch = on;
    update();
}

void ExImage::paintEvent(QPaintEvent *)
{
    if (FPicture.isNull())
        return;
    // Drawn pixel for pixel: a picture of another resolution (the @2x twin on a 1.5 screen) is resampled
    // once, smoothly, rather than point-sampled on every paint.
    const qreal ratio = devicePixelRatioF();
    // The resampled copy is kept until the picture changes or the window lands on a screen with
    // another pixel ratio.
    if (FShown.isNull() || !qFuzzyCompare(FShown.devicePixelRatio(), ratio))
        FShown = ResampledFor(FPicture, ratio);
    QPainter painter(this);
    if (FStretch) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Scaled from the original and not from FShown, so that the picture is not resampled
        // twice.
        painter.drawPixmap(rect(), FPicture);
    } else {
        painter.drawPixmap(0, 0, FShown);
    }
}

void ExImage::MouseDown(Qt::MouseButton button, const QPointF &globalPos)
{
    Q_EMIT OnMouseDown(button, globalPos);
}

void ExImage::MouseUp(Qt::MouseButton button, const QPointF &globalPos)
{
    Q_EMIT OnMouseUp(button, globalPos);
}

// Shared by single and double presses. A double click reaches the control as press, release,
// double click, release: the first release emits OnClick, the second press emits OnDblClick and
// then OnMouseDown, and the last release emits OnMouseUp alone. Other mouse buttons are accepted
// but not reported.
void ExImage::Press(QMouseEvent *event, bool doubleClick)
{
    event->accept();
    const Qt::MouseButton button = event->button();
    if (button != Qt::LeftButton && button != Qt::RightButton && button != Qt::MiddleButton)
        return;
    const QPointer<ExImage> alive(this);
    if (doubleClick && button == Qt::LeftButton) {
        Q_EMIT OnDblClick();
        if (!alive)
            return;
    }
    // The release that ends a double click is no click of its own.
    FClickPending = button == Qt::LeftButton && !doubleClick;
    MouseDown(button, event->globalPosition());
}

void ExImage::mousePressEvent(QMouseEvent *event)
{
    Press(event, false);
}

void ExImage::mouseDoubleClickEvent(QMouseEvent *event)
{
    Press(event, true);
}

void ExImage::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    Q_EMIT OnMouseMove(event->buttons(), event->globalPosition());
}

void ExImage::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    const Qt::MouseButton button = event->button();
    if (button != Qt::LeftButton && button != Qt::RightButton && button != Qt::MiddleButton)
        return;
    const QPointer<ExImage> alive(this);
    // The click comes before MouseUp, as the pressed look is still on show while the handler runs.
    if (button == Qt::LeftButton && FClickPending) {
        // Cleared before the signal, so that one press cannot give a second click if the slot runs
        // an event loop.
        FClickPending = false;
        // A release outside uses up the press without a click, yet still reaches MouseUp. On a
        // control 32 wide, x = 31 is inside and x = 32 is not.
        if (rect().contains(event->position().toPoint())) {
            Q_EMIT OnClick();
            if (!alive)
                return;
        }
    }
    MouseUp(button, event->globalPosition());
}

namespace {

// What a screen reader finds for a picture button: a button named by its label (or tooltip) that it can
// press, where a plain widget would be an unnamed client area.
class AccessibleImageButton : public QAccessibleWidget
{
public:
    explicit AccessibleImageButton(ExImageButton *button)
        : QAccessibleWidget(button, QAccessible::Button)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? widget()->toolTip() : name;
        }
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        return widget()->isEnabled() ? QStringList {pressAction()} : QStringList();
    }

    // Emits OnClick directly, so the pressed picture and the mouse signals play no part. The state
    // is tested again here, as it may have changed since the action names were read.
    void doAction(const QString &action) override
    {
        if (action == pressAction() && widget()->isEnabled() && widget()->isVisible())
            Q_EMIT static_cast<ExImageButton *>(widget())->OnClick();
    }
};

// Qt tries the class names from the object's own up through its bases, so subclasses of
// ExImageButton get this interface too. Null lets Qt go on looking.
QAccessibleInterface *ImageButtonAccessibility(const QString &className, QObject *object)
{
    if (className == QLatin1String("ExImageButton") && object && object->isWidgetType())
        return new AccessibleImageButton(static_cast<ExImageButton *>(object));
    return nullptr;
}

// At start-up, before any button is asked for its interface (which Qt keeps once made).
void InstallImageButtonAccessibility()
{
    QAccessible::installFactory(ImageButtonAccessibility);
}
Q_CONSTRUCTOR_FUNCTION(InstallImageButtonAccessibility)

} // namespace

ExImageButton::ExImageButton(QWidget *parent)
    : ExImage(parent)
{
}

// An empty picture leaves the current one in place: a button with no hover picture goes on showing
// its normal one.
void ExImageButton::ShowIfPresent(const QPixmap &picture)
{
    if (picture.width() > 0)
        SetPicture(picture);
}

// Shown at once, even while the button is hovered or held, and an empty picture blanks the
// control; the other setters only store theirs for a later change of state.
void ExImageButton::SetPictureNormal(const QPixmap &picture)
{
    FPictureNormal = picture;
    SetPicture(picture);
}

void ExImageButton::SetPictureHover(const QPixmap &picture)
{
    FPictureHover = picture;
    update();
}

void ExImageButton::SetPicturePress(const QPixmap &picture)
{
    FPicturePress = picture;
    update();
}

void ExImageButton::SetPictureDisable(const QPixmap &picture)
{
    FPictureDisable = picture;
    update();
}

void ExImageButton::MouseDown(Qt::MouseButton button, const QPointF &globalPos)
{
    ExImage::MouseDown(button, globalPos);
    FMouseHeld = true;
    ShowIfPresent(FPicturePress);
}

// The signal goes out before the flag and picture change, so a slot still finds MouseHeld() true
// and the pressed look in place.
void ExImageButton::MouseUp(Qt::MouseButton button, const QPointF &globalPos)
{
    const QPointer<ExImageButton> alive(this);
    ExImage::MouseUp(button, globalPos);
    if (!alive)
        return;
    FMouseHeld = false;
    ShowIfPresent(FMouseInside ? FPictureHover : FPictureNormal);
}

// A repeated enter is ignored. DoMouseEnter comes last because its slot may delete the button;
// nothing here touches a member after it.
void ExImageButton::CMMouseEnter()
{
    if (FMouseInside || !isEnabled())
        return;
    FMouseInside = true;
    ShowIfPresent(FPictureHover);
    DoMouseEnter(this);
}

void ExImageButton::CMMouseLeave()
{
    if (!FMouseInside || !isEnabled())
        return;
    FMouseInside = false;
    // Leaving with a button held shows the pressed picture; MouseUp then finds FMouseInside false
    // and goes to the normal one.
    ShowIfPresent(FMouseHeld ? FPicturePress : FPictureNormal);
    DoMouseLeave(this);
}

// Without a connected slot nothing is emitted, and the repaint, which is there for what the slot
// may have changed, is skipped too.
void ExImageButton::DoMouseEnter(QObject *sender)
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&ExImageButton::OnMouseEnter)))
        return;
    const QPointer<ExImageButton> alive(this);
    Q_EMIT OnMouseEnter(sender);
    if (alive)
        update();
}

void ExImageButton::DoMouseLeave(QObject *sender)
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&ExImageButton::OnMouseLeave)))
        return;
    const QPointer<ExImageButton> alive(this);
    Q_EMIT OnMouseLeave(sender);
    if (alive)
        update();
}

// Qt also delivers enter and leave to a disabled widget; the test of Enabled is ours.
void ExImageButton::enterEvent(QEnterEvent *)
{
    CMMouseEnter();
}

void ExImageButton::leaveEvent(QEvent *)
{
    CMMouseLeave();
}
