/*
 * Paints the artwork for the boss-key settings dialog and saves it as five images in a given
 * directory. One picture is the whole dialog background, with title, label, hint and an empty well
 * for the key field baked in; the others are the OK and close buttons in normal and hover looks.
 * Each painter function builds its own canvas and returns it, sharing nothing but the layout
 * constants, and writeSetup() calls them in turn and merges the save results into one flag.
 */
#include "art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <cmath>

namespace art {

namespace {

// Boss-key dialog layout; the close button, the key field and the OK button are placed by the dialog itself.
constexpr int kW = 349;
constexpr int kH = 164;
constexpr int kTitleH = 34;
// Only the well around this rectangle is painted here, so it has to agree with where the dialog
// puts the real key field. The label position is derived from it as well.
const QRect kField(129, 66, 115, 22);

// Layers go down back to front, and later fills cover earlier ones, so the order of the steps
// matters: the frame comes last to overlay the ends of the title bar and its seam lines.
QImage setupBackground()
{
    // The inner block ends the first painter before brush() gets the image and before the second
    // painter opens, because a QImage accepts only one active painter at a time.
    QImage img = canvas(kW, kH);
    {
        QPainter p(&img);
        QLinearGradient body(QPointF(0, kTitleH), QPointF(0, kH));
        body.setColorAt(0.0, QColor(40, 27, 16));
        body.setColorAt(1.0, QColor(20, 13, 8));
        p.fillRect(img.rect(), body);
        QLinearGradient bar(QPointF(0, 0), QPointF(0, kTitleH));
        bar.setColorAt(0.0, QColor(112, 84, 54));
        bar.setColorAt(0.4, QColor(80, 58, 37));
        bar.setColorAt(1.0, QColor(48, 34, 20));
        p.fillRect(QRect(0, 0, kW, kTitleH), bar);
    }
    brush(img, 0xb055u, 0.035);

    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(0, kTitleH, kW, 1), QColor(206, 166, 102));
    p.fillRect(QRect(0, kTitleH + 1, kW, 1), QColor(14, 9, 5));

    // A soft pool of light under the title bar draws the eye to the prompt.
    QRadialGradient pool(QPointF(kW / 2.0, 70), 190);
    pool.setColorAt(0.0, QColor(255, 200, 130, 22));
    pool.setColorAt(1.0, QColor(255, 200, 130, 0));
    p.fillRect(QRect(0, kTitleH + 2, kW, kH - kTitleH - 2), pool);

    paintEmblem(p, QPointF(18.5, 17.5), 9.5);
    const QPainterPath title = textPath(QString::fromUtf8("老板键设置"), serifFont(15, true));
    // Glyph outlines need not start at the origin, so the bounding box is used to put the left
    // edge at x = 34 and the vertical middle at 17.5, level with the emblem.
    const QRectF tb = title.boundingRect();
    paintGold(p, title.translated(QPointF(34, 17.5 - tb.center().y()) - QPointF(tb.left(), 0)), State::Normal, 1.2,
              true);

    const QFont labelFont = sansFont(13);
    // The text ends 7 pixels left of the field, at x = 122. It is drawn twice, the dark copy one
    // pixel lower first, so that the light copy lies on its own shadow.
    const QPointF labelAt(kField.left() - 7, kField.center().y() + 0.5);
    drawTextRightAligned(p, QString::fromUtf8("请输入老板键："), labelFont, labelAt + QPointF(0, 1),
                         QColor(0, 0, 0, 160));
    drawTextRightAligned(p, QString::fromUtf8("请输入老板键："), labelFont, labelAt, QColor(236, 218, 180));

    // Sunken well for the key field: shade on the upper-left lip, light on the lower-right.
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRect well = kField.adjusted(-1, -1, 1, 1);
    p.fillRect(well, QColor(150, 114, 70));
    // The dark strips stop one pixel short, which leaves the top-right and bottom-left corners in
    // the light lip colour.
    p.fillRect(QRect(well.left(), well.top(), well.width() - 1, 1), QColor(8, 5, 2));
    p.fillRect(QRect(well.left(), well.top(), 1, well.height() - 1), QColor(8, 5, 2));
    QLinearGradient inside(QPointF(0, kField.top()), QPointF(0, kField.bottom()));
    inside.setColorAt(0.0, QColor(8, 5, 3));
    inside.setColorAt(1.0, QColor(22, 15, 9));
    p.fillRect(kField, inside);
    p.fillRect(QRect(kField.left(), kField.top(), kField.width(), 1), QColor(0, 0, 0));
    p.setRenderHint(QPainter::Antialiasing, true);

    // Rule with a centre diamond between the controls and the hint.
    for (int side : {-1, 1}) {
        std::vector<QPointF> pts;
        for (int i = 0; i <= 16; ++i)
            pts.emplace_back(kW / 2.0 + side * (8 + 120.0 * i / 16), 108);
        paintGold(p, taperedStroke(pts, 1.6, 0.3), State::Normal, 0.0);
    }
    QPainterPath diamond;
    diamond.moveTo(kW / 2.0, 104.5);
    diamond.lineTo(kW / 2.0 + 3.5, 108);
    diamond.lineTo(kW / 2.0, 111.5);
    diamond.lineTo(kW / 2.0 - 3.5, 108);
    diamond.closeSubpath();
    paintGold(p, diamond, State::Normal, 0.6);

    drawTextCentred(p, QString::fromUtf8("按下组合键后点击确定，清空则取消老板键"), sansFont(12),
                    QPointF(kW / 2.0, 131), QColor(178, 156, 116));

    // Frame: the game window's bronze outside, a dark line within and a faint light line on top.
    // Filled strips rather than pen outlines: a pen on the pixel grid lands a device pixel inward at 2x.
    const auto frame = [&p](const QRect &r, const QColor &c) {
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), c);
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c);
        p.fillRect(QRect(r.left(), r.top(), 1, r.height()), c);
        p.fillRect(QRect(r.right(), r.top(), 1, r.height()), c);
    };
    frame(QRect(0, 0, kW, kH), pal::border);
    frame(QRect(1, 1, kW - 2, kH - 2), QColor(10, 6, 3));
    p.fillRect(QRect(2, 2, kW - 4, 1), QColor(170, 134, 88));
    return img;
}

QImage okButton(State s)
{
    QImage img = canvas(70, 21);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath plate;
    // The half-pixel inset lets the 1-pixel outline cover whole pixels and stay inside the 70 by
    // 21 canvas.
    const QRectF r(0.5, 0.5, 69, 20);
    const qreal c = 3.5;
    plate.moveTo(r.left() + c, r.top());
    plate.lineTo(r.right() - c, r.top());
    plate.lineTo(r.right(), r.top() + c);
    plate.lineTo(r.right(), r.bottom() - c);
    plate.lineTo(r.right() - c, r.bottom());
    plate.lineTo(r.left() + c, r.bottom());
    plate.lineTo(r.left(), r.bottom() - c);
    plate.lineTo(r.left(), r.top() + c);
    plate.closeSubpath();

    QLinearGradient rim(r.topLeft(), r.bottomLeft());
    rim.setColorAt(0.0, tone(pal::goldHi, s));
    rim.setColorAt(1.0, tone(pal::goldLo, s));
    p.setPen(QPen(QColor(16, 9, 4), 1));
    p.setBrush(rim);
    p.drawPath(plate);
    // The plate is already filled with the rim gradient; taking the inner band away from the
    // lacquer area keeps that gold visible along the edge.
    const QPainterPath field = plate.subtracted(innerBand(plate, 1.8));
    QLinearGradient lacquer(r.topLeft(), r.bottomLeft());
    lacquer.setColorAt(0.0, tone(QColor(130, 40, 24), s));
    lacquer.setColorAt(1.0, tone(QColor(60, 14, 8), s));
    p.setPen(Qt::NoPen);
    p.setBrush(lacquer);
    p.drawPath(field);
    QLinearGradient sheen(QPointF(0, 2), QPointF(0, 10));
    sheen.setColorAt(0.0, QColor(255, 230, 200, s == State::Hover ? 70 : 45));
    sheen.setColorAt(1.0, QColor(255, 230, 200, 0));
    p.setBrush(sheen);
    p.drawPath(field);

    QFont f = serifFont(13, true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    paintGold(p, centredAt(textPath(QString::fromUtf8("确定"), f), QPointF(35 + 2, 10.5)), s, 1.0, s == State::Hover);
    return img;
}

QImage closeButton(State s)
{
    QImage img = canvas(23, 23);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(11.5, 11.5);
    const qreal r = 9.5;
    // The gradient centre sits 3 below the middle, so the lower part is brightest. The top of the
    // disc is 12.5 away, beyond the 11.4 radius, and gets the full outer colour.
    QRadialGradient well(c + QPointF(0, 3), r * 1.2);
    if (s == State::Hover) {
        well.setColorAt(0.0, QColor(232, 96, 66));
        well.setColorAt(1.0, QColor(140, 30, 18));
    } else {
        well.setColorAt(0.0, QColor(56, 38, 24));
        well.setColorAt(1.0, QColor(20, 13, 8));
    }
    QLinearGradient ring(c - QPointF(0, r), c + QPointF(0, r));
    ring.setColorAt(0.0, tone(pal::goldHi, s));
    ring.setColorAt(1.0, tone(pal::goldLo, s));
    p.setPen(QPen(QBrush(ring), 1.3));
    p.setBrush(well);
    p.drawEllipse(c, r, r);
    const QColor ink = s == State::Hover ? QColor(255, 255, 255) : QColor(232, 206, 150);
    const qreal a = 3.6;
    // Both shadow strokes are drawn before either ink stroke; otherwise the second stroke's shadow
    // would darken the first where they cross.
    for (int pass = 0; pass < 2; ++pass) {
        const QPointF o = pass == 0 ? QPointF(0, 0.8) : QPointF();
        p.setPen(QPen(pass == 0 ? QColor(0, 0, 0, 140) : ink, 1.7, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + o + QPointF(-a, -a), c + o + QPointF(a, a));
        p.drawLine(c + o + QPointF(-a, a), c + o + QPointF(a, -a));
    }
    return img;
}

} // namespace

bool writeSetup(const QString &dir)
{
    bool ok = save(setupBackground(), dir, "setup_bg.png", true);
    // Using &= rather than && means a failed save does not stop the remaining images from being
    // written, yet the result is still false.
    ok &= save(okButton(State::Normal), dir, "setup_ok_normal.png", false);
    ok &= save(okButton(State::Hover), dir, "setup_ok_hover.png", false);
    ok &= save(closeButton(State::Normal), dir, "setup_close_normal.png", false);
    ok &= save(closeButton(State::Hover), dir, "setup_close_hover.png", false);
    return ok;
}

} // namespace art
