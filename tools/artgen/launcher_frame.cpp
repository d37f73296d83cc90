#include "launcher_parts.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QTransform>
#include <cmath>
#include <cstdio>

namespace art::launcher {

namespace {

QPainterPath keyFretRow(qreal x0, qreal x1, qreal y, qreal unit)
{
    // Continuous meander of square spirals, the classic border of bronze vessels.
    QPainterPath path;
    const qreal h = unit * 0.75;
    for (qreal x = x0; x + unit <= x1 + 0.01; x += unit) {
        path.moveTo(x + unit * 0.5, y + h * 0.38);
        path.lineTo(x + unit * 0.25, y + h * 0.38);
        path.lineTo(x + unit * 0.25, y + h * 0.72);
        path.lineTo(x + unit * 0.75, y + h * 0.72);
        path.lineTo(x + unit * 0.75, y);
        path.lineTo(x, y);
        path.lineTo(x, y + h);
        path.lineTo(x + unit, y + h);
    }
    return path;
}

void paintKeyFret(QPainter &p, const QRectF &band, qreal unit, bool vertical)
{
    p.save();
    p.setClipRect(band);
    QPainterPath fret;
    if (vertical) {
        QTransform t;
        t.translate(band.left(), band.top());
        t.rotate(90);
        const qreal h = unit * 0.75;
        fret = t.map(keyFretRow(0, band.height(), -(band.width() + h) / 2, unit));
    } else {
        const qreal h = unit * 0.75;
        fret = keyFretRow(band.left(), band.right(), band.top() + (band.height() - h) / 2, unit);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(20, 12, 5, 200), 1.6, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawPath(fret.translated(0.6, 0.8));
    p.setPen(QPen(QColor(232, 194, 122), 1.1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawPath(fret);
    p.restore();
}

void paintStud(QPainter &p, QPointF c, qreal r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 10, 4, 150));
    p.drawEllipse(c + QPointF(0.6, 1.0), r, r);
    QRadialGradient g(c + QPointF(-r * 0.35, -r * 0.4), r * 1.3);
    g.setColorAt(0.0, QColor(255, 246, 210));
    g.setColorAt(0.45, pal::gold);
    g.setColorAt(1.0, pal::goldLo);
    p.setPen(QPen(QColor(40, 22, 8), 0.8));
    p.setBrush(g);
    p.drawEllipse(c, r, r);
}

void paintCornerBoss(QPainter &p, QPointF c, qreal r)
{
    paintStud(p, c, r);
    QRadialGradient gem(c + QPointF(-r * 0.15, -r * 0.2), r * 0.6);
    gem.setColorAt(0.0, QColor(236, 110, 80));
    gem.setColorAt(0.5, pal::crimsonHi);
    gem.setColorAt(1.0, pal::crimsonLo);
    p.setPen(QPen(QColor(40, 14, 6), 0.8));
    p.setBrush(gem);
    p.drawEllipse(c, r * 0.48, r * 0.48);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 150));
    p.drawEllipse(c + QPointF(-r * 0.16, -r * 0.18), r * 0.12, r * 0.1);
}

void paintSocket(QPainter &p, QPointF c, qreal r)
{
    // A sunken gold-rimmed seat for the round window buttons.
    QPainterPath ring = circle(c, r);
    QLinearGradient rimGrad(c + QPointF(0, -r), c + QPointF(0, r));
    rimGrad.setColorAt(0.0, pal::goldHi);
    rimGrad.setColorAt(0.5, pal::gold);
    rimGrad.setColorAt(1.0, pal::goldLo);
    p.setPen(QPen(QColor(30, 16, 6), 1.0));
    p.setBrush(rimGrad);
    p.drawPath(ring);
    QRadialGradient well(c + QPointF(0, r * 0.3), r);
    well.setColorAt(0.0, QColor(40, 26, 14));
    well.setColorAt(1.0, QColor(10, 6, 3));
    p.setPen(QPen(QColor(90, 62, 30), 0.8));
    p.setBrush(well);
    p.drawEllipse(c, r - 2.6, r - 2.6);
}

QPainterPath crestShape()
{
    // A low gable with upturned eaves rising from the frame's top edge behind the medallion.
    QPainterPath crest;
    crest.moveTo(566, 166);
    crest.cubicTo(574, 164, 580, 158, 584, 150);
    crest.cubicTo(596, 158, 608, 158, 620, 154);
    crest.cubicTo(634, 148, 642, 142, 650.5, 136);
    crest.cubicTo(659, 142, 667, 148, 681, 154);
    crest.cubicTo(693, 158, 705, 158, 717, 150);
    crest.cubicTo(721, 158, 727, 164, 735, 166);
    crest.closeSubpath();
    return crest;
}

QPainterPath bodyShape()
{
    QPainterPath body = roundRect(kBody, 9);
    body = body.united(circle(kCloseCentre, 15.5));
    body = body.united(crestShape());
    // Small ears at the remaining corners give the silhouette a cast, not cut, outline.
    for (QPointF c : {QPointF(303, 172), QPointF(303, 692), QPointF(1003.5, 692)})
        body = body.united(circle(c, 12));
    return body;
}

} // namespace

void paintFrame(QImage &img)
{
    const QPainterPath body = bodyShape();
    QPainterPath opening;
    opening.addRect(kOpening);

    // Metal body first, on its own layer so the brushing touches only the bronze.
    QImage metal = canvas(kWidth, kHeight);
    {
        QPainter p(&metal);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(QPointF(0, 136), QPointF(0, 700));
        g.setColorAt(0.0, QColor(176, 136, 88));
        g.setColorAt(0.08, QColor(146, 111, 74));
        g.setColorAt(0.5, pal::border);
        g.setColorAt(1.0, QColor(96, 70, 44));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawPath(body.subtracted(opening));
        p.end();
        brush(metal, 0x5eed1u, 0.10);
    }
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawImage(0, 0, metal);

    // Bevel: light on the upper and left faces, shade on the lower and right.
    const QPainterPath outerBand = innerBand(body, 2.5).subtracted(opening);
    QLinearGradient bevel(QPointF(300, 160), QPointF(1010, 700));
    bevel.setColorAt(0.0, QColor(255, 232, 176, 190));
    bevel.setColorAt(0.5, QColor(230, 190, 120, 90));
    bevel.setColorAt(1.0, QColor(30, 18, 8, 120));
    p.setPen(Qt::NoPen);
    p.setBrush(bevel);
    p.drawPath(outerBand);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(26, 15, 6), 1.2));
    p.drawPath(body);

    // Recessed bands carrying the key-fret pattern on all four sides.
    const QRectF top(318, 167.5, 665, 9), bottom(318, 684, 665, 12), left(299, 186, 12, 490), right(992, 200, 15, 476);
    for (const QRectF &band : {top, bottom, left, right}) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 27, 15));
        p.drawRect(band);
        p.setPen(QPen(QColor(22, 13, 5), 1));
        p.drawLine(band.topLeft(), band.topRight());
        p.drawLine(band.topLeft(), band.bottomLeft());
        p.setPen(QPen(QColor(200, 160, 104, 160), 1));
        p.drawLine(band.bottomLeft() + QPointF(0, 0.5), band.bottomRight() + QPointF(0, 0.5));
        p.drawLine(band.topRight() + QPointF(0.5, 0), band.bottomRight() + QPointF(0.5, 0));
        const bool vertical = band.height() > band.width();
        paintKeyFret(p, band.adjusted(1, 1, -1, -1), vertical ? 8 : (band.height() > 10 ? 11 : 9), vertical);
    }

    // Gold lip around the opening.
    QPainterPath lip;
    lip.addRect(kOpening.adjusted(-3, -3, 3, 3));
    lip = lip.subtracted(opening);
    QLinearGradient lipGrad(kOpening.topLeft(), kOpening.bottomLeft());
    lipGrad.setColorAt(0.0, pal::goldHi);
    lipGrad.setColorAt(0.3, pal::gold);
    lipGrad.setColorAt(1.0, pal::goldLo);
    p.setPen(Qt::NoPen);
    p.setBrush(lipGrad);
    p.drawPath(lip);
    p.setPen(QPen(QColor(26, 15, 6), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(kOpening.adjusted(-3.5, -3.5, 3.5, 3.5));

    // Button strip and its gold rule above the page.
    paintStrip(p, kStrip, 0);
    p.fillRect(QRect(kStrip.left(), 229, kStrip.width(), 1), QColor(206, 166, 102));
    p.fillRect(QRect(kStrip.left(), 230, kStrip.width(), 1), QColor(84, 58, 30));

    // Medallion and flourishes in the strip's free middle part, crest behind it.
    const QPointF medal(648.5, 194);
    const QPainterPath crest = crestShape().subtracted(rectPath(QRectF(540, 166, 220, 20)));
    QLinearGradient crestGrad(QPointF(0, 136), QPointF(0, 166));
    crestGrad.setColorAt(0.0, QColor(178, 138, 90));
    crestGrad.setColorAt(1.0, QColor(126, 94, 60));
    p.setPen(Qt::NoPen);
    p.setBrush(crestGrad);
    p.drawPath(crest);
    QPainterPath crestTop = innerBand(crest, 2.4).subtracted(rectPath(QRectF(540, 163, 220, 20)));
    p.setBrush(pal::gold);
    p.drawPath(crestTop);
    p.setPen(QPen(QColor(26, 15, 6), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(crestShape().subtracted(rectPath(QRectF(540, 165, 220, 20))));
    // Raised scroll lines inside the gable echo the eaves.
    for (int side : {-1, 1}) {
        QPainterPath line;
        line.moveTo(650.5 + side * 8, 150);
        line.cubicTo(650.5 + side * 30, 160, 650.5 + side * 50, 156, 650.5 + side * 64, 160);
        paintGold(p, taperedStroke(samplePath(line, 24), 2.2, 0.8), State::Normal, 0.6);
    }
    paintStud(p, QPointF(650.5, 147), 3.0);
    const QPainterPath flourish = flourishPair(medal + QPointF(0, 15), 30, 14, 9.5, 3.4);
    paintGold(p, flourish, State::Normal, 1.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 110));
    p.drawEllipse(medal + QPointF(0, 2.5), 28, 28);
    paintEmblem(p, medal, 27);

    for (QPointF c : {QPointF(303, 172), QPointF(303, 692), QPointF(1003.5, 692)})
        paintCornerBoss(p, c, 8.5);
    paintSocket(p, kCloseCentre, 14.5);
    paintSocket(p, kMinCentre, 13.0);
}

} // namespace art::launcher
