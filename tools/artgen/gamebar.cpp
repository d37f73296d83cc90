/*
 * Paints the game window's title bar as PNG pieces: two ends, a stretchable middle, the portal's
 * wordmark, the window buttons and the link buttons. writeGameBar drives it all, calling one
 * painting function per image and saving each result. The left end has to be painted first,
 * because the middle is made from its last column. The seams hold as long as both ends keep their
 * joining columns free of ornament, showing nothing but the row colours from barColour. Buttons
 * and links share a pattern: backing plate by state, then a dark copy of the symbol, then the
 * symbol itself.
 */
#include "art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QTransform>
#include <cmath>

namespace art {

namespace {

// The bar is built from a left and a right end plus a middle stretched to the window's width, so every column of
// the plain bar must be identical: colour depends on the row only.
constexpr int kBarH = 50;
// Width of both end pieces and of the vine's layer; the fixed x positions in the two painters
// below assume it.
constexpr int kEndW = 550;

// Rows 0 and 45 to 49 are fixed edge lines. Rows 1 to 44 form a gradient in two parts, with t
// running from 0 at row 1 to 1 at row 44. Both parts use the same colour at t = 0.35, so there is
// no step where they meet, between rows 16 and 17.
QColor barColour(int y)
{
    switch (y) {
    case 0:
        return QColor(156, 122, 80);
    case 45:
        return QColor(24, 16, 9);
    case 46:
        return QColor(204, 164, 100);
    case 47:
        return QColor(138, 102, 60);
    case 48:
        return QColor(52, 36, 21);
    case 49:
        return pal::border;
    default:
        break;
    }
    const qreal t = (y - 1) / 43.0;
    if (t < 0.35)
        return mix(QColor(108, 81, 52), QColor(74, 54, 34), t / 0.35);
    return mix(QColor(74, 54, 34), QColor(40, 28, 17), (t - 0.35) / 0.65);
}

void paintBarRows(QPainter &p, int width, int height)
{
    for (int y = 0; y < height; ++y)
        p.fillRect(QRect(0, y, width, 1), barColour(y));
}

// A faint embossed scrolling vine that fades out before the piece's joining edge, keeping the join seamless.
void paintBarVine(QPainter &p, qreal x0, qreal x1)
{
    // The vine gets a layer of its own because the fade below cuts down the alpha of whatever it
    // covers; done straight on p, it would eat into the bar as well.
    QImage layer = canvas(kEndW, kBarH);
    QPainter l(&layer);
    l.setRenderHint(QPainter::Antialiasing);
    const qreal period = 64, amp = 6, mid = 23;
    std::vector<QPointF> stem;
    for (qreal x = x0; x <= x1; x += 1)
        stem.emplace_back(x, mid + amp * std::sin(2 * M_PI * (x - x0) / period));
    QPainterPath vine = taperedStroke(stem, 1.6, 1.6);
    // The condition tests the same x that the body computes, so no curl is rooted at or past x1.
    // With x0 = 274 and x1 = 536 the roots lie at 290, 322 and so on up to 514, eight in all. y
    // grows downwards, so the even ones, where the sine is 1, sit in the dips at y = 29 and the
    // odd ones on the crests at y = 17.
    for (int k = 0; x0 + period * (k + 0.5) / 2 < x1; ++k) {
        // Each dip sprouts a curl rising into its hollow, each crest one hanging into its own.
        const qreal x = x0 + period * (k / 2.0 + 0.25);
        const qreal y = mid + amp * std::sin(2 * M_PI * (x - x0) / period);
        const bool rising = k % 2 == 0;
        // Points are mirrored first, then rotated, then moved to the stem. A negative angle tips
        // the tail upwards, and the mirrored curls take the opposite angle so that they hang.
        QTransform t;
        t.translate(x, y);
        t.rotate(rising ? -28 : 28);
        t.scale(1, rising ? 1 : -1);
        vine = vine.united(t.map(scrollCurl(6, 4.6, 1.2, 1.6, 0.8)));
    }
    l.setPen(Qt::NoPen);
    // The dark copy, shifted slightly down and right, goes under the light one to give the
    // embossed look.
    l.setBrush(QColor(0, 0, 0, 110));
    l.drawPath(vine.translated(0.6, 0.9));
    l.setBrush(QColor(222, 180, 112, 84));
    l.drawPath(vine);
    QLinearGradient fade(QPointF(x0, 0), QPointF(x1, 0));
    fade.setColorAt(0.0, Qt::transparent);
    fade.setColorAt(0.12, Qt::black);
    fade.setColorAt(0.6, Qt::black);
    fade.setColorAt(1.0, Qt::transparent);
    // DestinationIn keeps the vine's own colours and multiplies their alpha by that of the fade.
    // Beyond x0 and x1 the gradient continues its transparent end stops, so filling the whole
    // layer also clears anything that sticks out there.
    l.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    l.fillRect(layer.rect(), fade);
    l.end();
    p.drawImage(0, 0, layer);
}

// The last column, x = 549, must stay plain, because barMiddle repeats it across the middle piece.
// The ornaments keep clear of it: the glow is filled up to x = 200, the divider stands at 262 and
// 263, and the vine has faded out by 536.
QImage barLeft()
{
    QImage img = canvas(kEndW, kBarH);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    paintBarRows(p, kEndW, kBarH);
    // Warm glow behind the game logo; the logo and the portal's name are drawn over this spot.
    QRadialGradient glow(QPointF(44, 22), 70);
    glow.setColorAt(0.0, QColor(255, 200, 120, 46));
    glow.setColorAt(1.0, QColor(255, 200, 120, 0));
    // The fill stops at row 45, so the glow doesn't tint the edge lines at the bottom.
    p.fillRect(QRect(0, 0, 200, 45), glow);
    // Slim divider after the portal's name.
    QLinearGradient div(QPointF(0, 6), QPointF(0, 40));
    div.setColorAt(0.0, QColor(226, 186, 112, 0));
    div.setColorAt(0.5, QColor(226, 186, 112, 200));
    div.setColorAt(1.0, QColor(226, 186, 112, 0));
    // A dark line right beside the light one makes the divider look engraved.
    p.fillRect(QRectF(262, 6, 1, 34), QColor(20, 12, 6, 160));
    p.fillRect(QRectF(263, 6, 1, 34), div);
    paintBarVine(p, 274, 536);
    p.fillRect(QRect(0, 0, 1, 46), QColor(170, 134, 88, 120));
    return img;
}

// Joins the middle at its left edge, so x = 0 has to show the plain rows; the bay begins at x =
// 424, well away from it.
QImage barRight()
{
    QImage img = canvas(kEndW, kBarH);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    paintBarRows(p, kEndW, kBarH);

    // Recessed bay for the window buttons, its slanted flank echoing the launcher's crest.
    QPainterPath bay;
    bay.moveTo(424, 0);
    bay.lineTo(kEndW, 0);
    bay.lineTo(kEndW, 25);
    bay.lineTo(446, 25);
    bay.cubicTo(436, 25, 432, 4, 424, 0);
    bay.closeSubpath();
    QLinearGradient bayGrad(QPointF(0, 0), QPointF(0, 25));
    bayGrad.setColorAt(0.0, QColor(18, 12, 7));
    bayGrad.setColorAt(1.0, QColor(36, 25, 15));
    p.setPen(Qt::NoPen);
    p.setBrush(bayGrad);
    p.drawPath(bay);
    // Follows the bay's flank in the opposite direction, half a pixel lower, so that the one-pixel
    // line along the bottom falls on a whole pixel row. The path is left open and drawn without a
    // brush, since a brush would fill it.
    QPainterPath edge;
    edge.moveTo(424, 0.5);
    edge.cubicTo(432, 4.5, 436, 25.5, 446, 25.5);
    edge.lineTo(kEndW, 25.5);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(210, 170, 104), 1.0));
    p.drawPath(edge);
    p.setPen(QPen(QColor(10, 6, 3, 160), 1.0));
    // The dark line lies one pixel further up, inside the bay, and gives the rim its depth.
    p.drawPath(edge.translated(-0.2, -1.0));
    p.fillRect(QRect(kEndW - 1, 0, 1, 46), QColor(30, 20, 11, 160));
    return img;
}

QImage barMiddle(const QImage &left)
{
    // One column of the left piece's joining edge, resampled to the middle piece's height.
    const int k = scale();
    // copy() counts in device pixels, k to each logical one. With k = 2 it takes x = 1098, 2 wide
    // and 100 high, which is logical column 549.
    QImage column = left.copy((kEndW - 1) * k, 0, k, kBarH * k);
    // With a ratio of k the strip is drawn one logical pixel wide, so 50 of them side by side fill
    // the canvas exactly.
    column.setDevicePixelRatio(k);
    QImage tall = canvas(50, kBarH);
    QPainter p(&tall);
    for (int x = 0; x < 50; ++x)
        p.drawImage(x, 0, column);
    p.end();
    // Squeezes the 50 rows into 49. The size is in device pixels, so the ratio is set on the
    // result again.
    QImage mid = tall.scaled(50 * k, 49 * k, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    mid.setDevicePixelRatio(k);
    return mid;
}

// ---------------------------------------------------------------------------------------------------------------

enum class Glyph { Hide, Min, Max, Restore, Close };

// Coordinates are for the 28x24 button canvas, and o shifts the whole symbol. Pen and brush are
// set afresh on entry and not restored, so calls can follow each other, but a caller that draws
// afterwards has to set its own.
void drawGlyph(QPainter &p, Glyph g, const QColor &ink, QPointF o)
{
    QPen pen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (g) {
    case Glyph::Hide:
        p.drawLine(o + QPointF(9.5, 6.5), o + QPointF(18, 15));
        // The corner of the arrowhead, at (18.5, 15.5), sits at the end of the shaft, so the arrow
        // points down and to the right.
        p.drawPolyline(QPolygonF() << o + QPointF(18.5, 9) << o + QPointF(18.5, 15.5) << o + QPointF(12, 15.5));
        break;
    case Glyph::Min:
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawRoundedRect(QRectF(o.x() + 8.5, o.y() + 14, 11, 2.2), 1, 1);
        break;
    case Glyph::Max:
        p.setPen(QPen(ink, 1.3));
        p.drawRect(QRectF(o.x() + 9.5, o.y() + 6.5, 9, 9));
        p.fillRect(QRectF(o.x() + 9.5, o.y() + 6.5, 9, 2.2), ink);
        break;
    case Glyph::Restore:
        p.setPen(QPen(ink, 1.2));
        // The rear window is an open line that leaves out the sides hidden by the front one, as
        // nothing is erased when the front window is drawn over it.
        p.drawPolyline(QPolygonF() << o + QPointF(11.5, 6) << o + QPointF(19.5, 6) << o + QPointF(19.5, 13)
                                   << o + QPointF(17, 13));
        p.fillRect(QRectF(o.x() + 11.5, o.y() + 5.5, 8, 1.8), ink);
        p.drawRect(QRectF(o.x() + 8.5, o.y() + 9.5, 8, 7));
        p.fillRect(QRectF(o.x() + 8.5, o.y() + 9.5, 8, 2), ink);
        break;
    case Glyph::Close:
        // The painter holds its own copy of the pen, so the new width takes effect with the setPen
        // that follows.
        pen.setWidthF(1.9);
        p.setPen(pen);
        p.drawLine(o + QPointF(9.5, 7), o + QPointF(18.5, 16));
        p.drawLine(o + QPointF(9.5, 16), o + QPointF(18.5, 7));
        break;
    }
}

QImage windowButton(Glyph g, State s)
{
    QImage img = canvas(28, 24);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The pressed look moves plate and symbol together by one pixel. The plate then reaches 26.5
    // by 22.5, still inside the 28x24 canvas.
    const QPointF o = s == State::Press ? QPointF(1, 1) : QPointF(0, 0);
    const bool close = g == Glyph::Close;
    // The normal state has no plate, just the symbol. Close gets a red one and the others brown,
    // lighter on hover and darker when pressed.
    if (s != State::Normal) {
        const QRectF plate = QRectF(2.5, 1.5, 23, 20).translated(o);
        QLinearGradient grad(plate.topLeft(), plate.bottomLeft());
        if (close) {
            grad.setColorAt(0.0, s == State::Hover ? QColor(226, 84, 58) : QColor(140, 34, 20));
            grad.setColorAt(1.0, s == State::Hover ? QColor(150, 32, 18) : QColor(90, 18, 10));
        } else {
            grad.setColorAt(0.0, s == State::Hover ? QColor(170, 132, 84) : QColor(70, 50, 30));
            grad.setColorAt(1.0, s == State::Hover ? QColor(102, 74, 44) : QColor(44, 30, 18));
        }
        p.setPen(QPen(s == State::Hover ? QColor(236, 200, 130, 220) : QColor(120, 90, 54, 200), 1.0));
        p.setBrush(grad);
        p.drawRoundedRect(plate, 3.5, 3.5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, s == State::Hover ? 46 : 16));
        p.drawRoundedRect(QRectF(plate.left() + 1.5, plate.top() + 1.5, plate.width() - 3, 8), 2.5, 2.5);
    }
    const QColor ink = s == State::Hover ? QColor(255, 246, 222)
        : s == State::Press              ? QColor(200, 176, 134)
                                         : QColor(232, 210, 164);
    // The dark copy one pixel lower must come first, so that the inked symbol covers it and leaves
    // a thin shadow.
    drawGlyph(p, g, QColor(0, 0, 0, 150), o + QPointF(0, 1));
    drawGlyph(p, g, ink, o);
    return img;
}

// ---------------------------------------------------------------------------------------------------------------

enum class Icon { Refresh, Gift, Group, Promo, Pay, Site, Bbs, Boss };

// Like drawGlyph it takes no position, but relies on the caller to translate the painter. Shapes
// filled with ink switch the pen off first, otherwise the stroke would fatten them.
void drawIcon(QPainter &p, Icon icon, const QColor &ink)
{
    // Drawn in a 12x12 box whose top-left is at the origin.
    QPen pen(ink, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case Icon::Refresh: {
        // Covers 290 degrees starting at 70, which leaves a gap at the upper right; the arrowhead
        // sits on the start of the arc and points into that gap.
        p.drawArc(QRectF(1.5, 1.5, 9, 9), 70 * 16, 290 * 16);
        QPolygonF head;
        head << QPointF(5.2, -0.2) << QPointF(8.4, 1.8) << QPointF(5.0, 3.8);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPolygon(head);
        break;
    }
    case Icon::Gift:
        p.drawRect(QRectF(1.5, 5.5, 9, 6));
        p.drawRect(QRectF(0.8, 3.5, 10.4, 2));
        p.drawLine(QPointF(6, 3.5), QPointF(6, 11.5));
        p.drawEllipse(QRectF(2.6, 0.6, 3.4, 2.8));
        p.drawEllipse(QRectF(6.0, 0.6, 3.4, 2.8));
        break;
    case Icon::Group:
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(QPointF(4.3, 3.4), 2.2, 2.2);
        p.drawEllipse(QPointF(8.8, 3.0), 1.9, 1.9);
        // A span of 180 degrees keeps the upper half of each ellipse, closed by a flat base, which
        // gives the shoulders under the two heads.
        p.drawChord(QRectF(0.3, 6.6, 8, 8.4), 0, 180 * 16);
        p.drawChord(QRectF(6.0, 6.0, 6.2, 7.4), 0, 180 * 16);
        break;
    case Icon::Promo: {
        QPolygonF horn;
        horn << QPointF(1, 4.5) << QPointF(4, 4.5) << QPointF(10.5, 1) << QPointF(10.5, 11) << QPointF(4, 7.5)
             << QPointF(1, 7.5);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPolygon(horn);
        p.setPen(pen);
        p.drawLine(QPointF(3.2, 7.8), QPointF(4.4, 11));
        break;
    }
    case Icon::Pay:
        p.drawEllipse(QRectF(0.7, 0.7, 10.6, 10.6));
        pen.setWidthF(1.1);
        p.setPen(pen);
        p.drawPolyline(QPolygonF() << QPointF(3.8, 3.2) << QPointF(6, 5.8) << QPointF(8.2, 3.2));
        p.drawLine(QPointF(6, 5.8), QPointF(6, 9.2));
        p.drawLine(QPointF(4.2, 6.4), QPointF(7.8, 6.4));
        p.drawLine(QPointF(4.2, 8.0), QPointF(7.8, 8.0));
        break;
    case Icon::Site:
        p.drawPolyline(QPolygonF() << QPointF(0.6, 6) << QPointF(6, 1) << QPointF(11.4, 6));
        p.drawPolyline(QPolygonF() << QPointF(2.4, 5) << QPointF(2.4, 11.2) << QPointF(9.6, 11.2) << QPointF(9.6, 5));
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawRect(QRectF(5, 7.4, 2, 3.8));
        break;
    case Icon::Bbs: {
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(0.7, 1, 10.6, 7.6), 2.2, 2.2);
        // The tail starts at y = 8, inside the bubble that ends at 8.6, so uniting the two leaves
        // one outline with no line between them.
        QPainterPath tail;
        tail.moveTo(3, 8);
        tail.lineTo(2.6, 11.4);
        tail.lineTo(6.4, 8);
        tail.closeSubpath();
        p.drawPath(bubble.united(tail));
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        for (qreal x : {3.6, 6.0, 8.4})
            p.drawEllipse(QPointF(x, 4.8), 0.9, 0.9);
        break;
    }
    case Icon::Boss:
        p.drawEllipse(QPointF(3.4, 6), 2.6, 2.6);
        p.drawLine(QPointF(6, 6), QPointF(11.4, 6));
        p.drawLine(QPointF(9.2, 6), QPointF(9.2, 8.6));
        p.drawLine(QPointF(11.2, 6), QPointF(11.2, 9));
        break;
    }
}

// Centres icon and label as one group: 12 for the icon, 4 for the gap, then the text. A label 24
// wide makes 40, so x0 is 12.5 rounded to 13 and the text is centred at 41. Beyond a text width of
// about 49 the group no longer fits the 65-pixel canvas and is cut off. A state other than Hover
// gets the normal colours and no pill.
QImage linkButton(Icon icon, const QString &label, State s)
{
    QImage img = canvas(65, 19);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = sansFont(12);
    const qreal textW = textPath(label, font).boundingRect().width();
    const qreal contentW = 12 + 4 + textW;
    const qreal x0 = std::round((65 - contentW) / 2);

    if (s == State::Hover) {
        const QRectF pill(0.5, 0.5, 64, 18);
        QLinearGradient g(pill.topLeft(), pill.bottomLeft());
        g.setColorAt(0.0, QColor(236, 196, 124, 92));
        g.setColorAt(1.0, QColor(160, 118, 64, 60));
        p.setPen(QPen(QColor(240, 204, 136, 170), 1.0));
        p.setBrush(g);
        p.drawRoundedRect(pill, 8.5, 8.5);
    }
    const QColor iconInk = s == State::Hover ? QColor(255, 226, 150) : QColor(222, 180, 104);
    const QColor textInk = s == State::Hover ? QColor(255, 246, 222) : QColor(226, 208, 170);
    p.save();
    // The shadow is drawn at 4.5 and the icon one pixel higher at 3.5, which centres its 12-pixel
    // box in the height of 19. The save and restore around it keep the shift from moving the
    // label.
    p.translate(x0, 3.5 + 1);
    drawIcon(p, icon, QColor(0, 0, 0, 140));
    p.translate(0, -1);
    drawIcon(p, icon, iconInk);
    p.restore();
    const QPointF at(x0 + 16 + textW / 2, 9.5);
    drawTextCentred(p, label, font, at + QPointF(0, 1), QColor(0, 0, 0, 150));
    drawTextCentred(p, label, font, at, textInk);
    return img;
}

QImage portalMark()
{
    QImage img = canvas(166, 45);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath word = textPath(QStringLiteral("Brannick"), serifFont(25, true));
    word = centredAt(word, QPointF(83, 15));
    paintGold(p, word, State::Normal, 1.6, true);

    QFont sub = serifFont(12, true);
    sub.setLetterSpacing(QFont::AbsoluteSpacing, 5);
    const QString label = QString::fromUtf8("游戏平台");
    QPainterPath subPath = centredAt(textPath(label, sub), QPointF(85.5, 36));
    const QRectF sb = subPath.boundingRect();
    for (int side : {-1, 1}) {
        // The rules flank the subtitle and are measured from its real bounds, so they follow a
        // change of font. Both run from the text outwards, ending 12 pixels from the edge of the
        // 166-pixel canvas, and so get their widths in the same order.
        const qreal inner = side < 0 ? sb.left() - 6 : sb.right() + 4;
        const qreal outer = side < 0 ? 12 : 154;
        std::vector<QPointF> pts;
        for (int i = 0; i <= 12; ++i)
            pts.emplace_back(inner + (outer - inner) * i / 12.0, 36);
        paintGold(p, taperedStroke(pts, 1.8, 0.5), State::Normal, 0.5);
    }
    // The outline is stroked before the fill, which then covers its inner half and leaves about
    // 1.1 pixels of dark edge around each character.
    p.setPen(QPen(QColor(20, 11, 4, 220), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(subPath);
    p.setPen(Qt::NoPen);
    p.setBrush(pal::ivory);
    p.drawPath(subPath);
    p.end();
    addShadowBehind(img, QPoint(0, 1), 3, 0.7);
    return img;
}

} // namespace

// Writes 35 images: three bar pieces, the wordmark, 15 window buttons and 16 links. A failed save
// doesn't stop the others, because &= still evaluates its right-hand side; the result is true if
// every save succeeded.
bool writeGameBar(const QString &dir)
{
    const QImage left = barLeft();
    bool ok = save(left, dir, "game_titlebar_left.png", true);
    ok &= save(barMiddle(left), dir, "game_titlebar_mid.png", true);
    ok &= save(barRight(), dir, "game_titlebar_right.png", true);
    ok &= save(portalMark(), dir, "game_img1.png", false);

    const struct
    {
        const char *name;
        Glyph glyph;
    } buttons[] = {{"hide", Glyph::Hide},
                   {"min", Glyph::Min},
                   {"max", Glyph::Max},
                   {"restore", Glyph::Restore},
                   {"close", Glyph::Close}};
    // The names become part of the file names, as in game_btn_close_hover.png. The link loop picks
    // entries 0 and 1 by position, so normal and hover have to stay first.
    const struct
    {
        const char *name;
        State s;
    } states[] = {{"normal", State::Normal}, {"hover", State::Hover}, {"press", State::Press}};
    for (const auto &b : buttons)
        for (const auto &st : states)
            ok &= save(windowButton(b.glyph, st.s), dir,
                       QStringLiteral("game_btn_%1_%2.png").arg(QLatin1String(b.name), QLatin1String(st.name)), false);

    const struct
    {
        const char *name;
        Icon icon;
        const char *label;
    } links[] = {{"refresh", Icon::Refresh, "刷新"}, {"gift", Icon::Gift, "礼包"},  {"group", Icon::Group, "玩家群"},
                 {"promo", Icon::Promo, "推广"},     {"pay", Icon::Pay, "充值"},    {"site", Icon::Site, "官网"},
                 {"bbs", Icon::Bbs, "论坛"},         {"boss", Icon::Boss, "老板键"}};
    for (const auto &l : links)
        for (const auto &st : {states[0], states[1]})
            ok &= save(linkButton(l.icon, QString::fromUtf8(l.label), st.s), dir,
                       QStringLiteral("game_link_%1_%2.png").arg(QLatin1String(l.name), QLatin1String(st.name)), false);
    return ok;
}

} // namespace art
