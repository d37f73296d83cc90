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

QPainterPath ribbon(QPointF a, QPointF c1, QPointF c2, QPointF b, qreal w0, qreal w1)
{
    QPainterPath line;
    line.moveTo(a);
    line.cubicTo(c1, c2, b);
    return taperedStroke(samplePath(line, 48), w0, w1, true);
}

QPainterPath heroCape()
{
    QPainterPath cape;
    cape.moveTo(170, 298);
    cape.cubicTo(140, 298, 112, 310, 92, 332);
    cape.cubicTo(64, 364, 40, 420, 10, 476);
    cape.cubicTo(28, 468, 44, 464, 60, 468);
    cape.cubicTo(46, 504, 32, 540, 18, 576);
    cape.cubicTo(40, 562, 60, 554, 80, 556);
    cape.cubicTo(72, 590, 62, 622, 54, 656);
    cape.cubicTo(78, 636, 102, 624, 126, 620);
    cape.lineTo(150, 440);
    cape.closeSubpath();
    return cape;
}

QPainterPath heroRobe()
{
    QPainterPath robe;
    robe.moveTo(162, 298);
    robe.cubicTo(150, 304, 138, 312, 134, 326);
    robe.cubicTo(132, 362, 138, 400, 146, 432);
    robe.cubicTo(136, 500, 118, 600, 102, 688);
    robe.cubicTo(150, 698, 196, 698, 232, 690);
    robe.cubicTo(232, 620, 220, 520, 210, 436);
    robe.cubicTo(222, 400, 226, 350, 216, 318);
    robe.cubicTo(206, 306, 196, 300, 186, 296);
    robe.closeSubpath();
    return robe;
}

QPainterPath heroPanel()
{
    // Front skirt panel lifted by the wind.
    QPainterPath panel;
    panel.moveTo(204, 440);
    panel.cubicTo(230, 500, 252, 600, 264, 682);
    panel.cubicTo(254, 688, 244, 690, 232, 690);
    panel.cubicTo(226, 610, 214, 520, 196, 444);
    panel.closeSubpath();
    return panel;
}

QPainterPath heroHat()
{
    QPainterPath hat;
    hat.moveTo(90, 270);
    hat.cubicTo(124, 256, 152, 232, 174, 211);
    hat.cubicTo(198, 230, 228, 248, 264, 257);
    hat.cubicTo(226, 270, 136, 283, 90, 270);
    hat.closeSubpath();
    return hat.united(circle(QPointF(174, 211), 4.5));
}

QPainterPath heroArm()
{
    QPainterPath arm;
    arm.moveTo(194, 304);
    arm.cubicTo(226, 316, 240, 354, 246, 390);
    arm.cubicTo(250, 416, 256, 436, 262, 450);
    arm.lineTo(248, 462);
    // The sleeve's mouth hangs and trails back in the wind.
    arm.cubicTo(236, 468, 220, 480, 194, 492);
    arm.cubicTo(206, 462, 212, 430, 212, 400);
    arm.cubicTo(208, 370, 200, 340, 188, 320);
    arm.closeSubpath();
    return arm;
}

constexpr QPointF kFist(257, 461);

void paintSword(QPainter &p, bool hilt)
{
    // Held low in the right hand, point towards the ground ahead.
    const QPointF dir = QPointF(0.235, 1.0) / std::hypot(0.235, 1.0);
    const QPointF side(-dir.y(), dir.x());
    const QPointF guardAt = kFist + dir * 10;
    const QPointF tip = guardAt + dir * 202;
    const QPointF pommelAt = kFist - dir * 13;
    const qreal hw = 3.4;

    if (hilt) {
        QPainterPath tassel;
        tassel.moveTo(pommelAt);
        tassel.cubicTo(pommelAt + QPointF(-8, 8), pommelAt + QPointF(-16, 18), pommelAt + QPointF(-26, 30));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(150, 36, 22));
        p.drawPath(taperedStroke(samplePath(tassel, 30), 1.8, 4.5, true));
        p.setPen(QPen(QColor(20, 10, 4), 1));
        p.setBrush(QColor(50, 24, 14));
        p.drawPolygon(QPolygonF() << pommelAt + side * 2.4 << guardAt + side * 2.4 << guardAt - side * 2.4
                                  << pommelAt - side * 2.4);
        paintGold(p, circle(pommelAt, 4.0), State::Normal, 0.8);
        return;
    }

    QPolygonF blade;
    blade << guardAt + side * hw << tip - dir * 14 + side * hw << tip << tip - dir * 14 - side * hw
          << guardAt - side * hw;
    QLinearGradient g(guardAt + side * hw, guardAt - side * hw);
    g.setColorAt(0.0, QColor(255, 250, 232));
    g.setColorAt(0.48, QColor(226, 214, 190));
    g.setColorAt(0.52, QColor(128, 116, 98));
    g.setColorAt(1.0, QColor(86, 74, 60));
    p.setPen(QPen(QColor(20, 10, 4, 230), 1.0));
    p.setBrush(g);
    p.drawPolygon(blade);
    // A glint runs along the edge facing the moon.
    QLinearGradient glint(guardAt, tip);
    glint.setColorAt(0.0, QColor(255, 255, 240, 0));
    glint.setColorAt(0.3, QColor(255, 255, 240, 240));
    glint.setColorAt(0.55, QColor(255, 255, 240, 0));
    p.setPen(QPen(QBrush(glint), 1.2));
    p.drawLine(guardAt + side * (hw - 1), tip - dir * 14 + side * (hw - 1));

    QPainterPath guard;
    const QPointF a = guardAt - side * 11, b = guardAt + side * 11;
    guard.moveTo(a - dir * 3);
    guard.quadTo(guardAt + dir * 2, b - dir * 3);
    guard.lineTo(b + dir * 2);
    guard.quadTo(guardAt + dir * 6, a + dir * 2);
    guard.closeSubpath();
    paintGold(p, guard, State::Normal, 0.8);
}

// Fills a part of the figure and lets the moon, up and behind to the left, catch its edge.
void paintPart(QPainter &p, const QPainterPath &part, const QColor &top, const QColor &bottom, int rim)
{
    const QRectF b = part.boundingRect();
    QLinearGradient fill(b.topLeft(), b.bottomLeft());
    fill.setColorAt(0.0, top);
    fill.setColorAt(1.0, bottom);
    p.setPen(QPen(QColor(8, 5, 2, 200), 0.8));
    p.setBrush(fill);
    p.drawPath(part);
    if (rim > 0) {
        QLinearGradient light(b.topLeft(), b.bottomRight());
        light.setColorAt(0.0, QColor(255, 226, 164, rim));
        light.setColorAt(0.7, QColor(255, 226, 164, rim / 4));
        light.setColorAt(1.0, QColor(255, 226, 164, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(light);
        p.drawPath(innerBand(part, 1.3));
    }
}

QPainterPath cloudMotif(QPointF at, qreal s, bool flip)
{
    QPainterPath c;
    c.addEllipse(at, 16 * s, 13 * s);
    c.addEllipse(at + QPointF(20 * s, 3 * s), 11 * s, 10 * s);
    c.addEllipse(at + QPointF(-19 * s, 5 * s), 9 * s, 8 * s);
    QPainterPath tailLine;
    tailLine.moveTo(at + QPointF(4 * s, 6 * s));
    tailLine.cubicTo(at + QPointF(40 * s, 18 * s), at + QPointF(70 * s, 0), at + QPointF(104 * s, 10 * s));
    c = c.united(taperedStroke(samplePath(tailLine, 40), 14 * s, 2 * s, true));
    c = c.simplified();
    if (flip) {
        QTransform m;
        m.translate(at.x(), 0);
        m.scale(-1, 1);
        m.translate(-at.x(), 0);
        c = m.map(c);
    }
    return c;
}

void paintCloud(QPainter &p, QPointF at, qreal s, bool flip)
{
    const QPainterPath c = cloudMotif(at, s, flip);
    QLinearGradient g(at - QPointF(0, 14 * s), at + QPointF(0, 16 * s));
    g.setColorAt(0.0, QColor(96, 70, 44));
    g.setColorAt(1.0, QColor(36, 24, 14));
    p.setPen(QPen(QColor(228, 188, 114, 230), 1.3));
    p.setBrush(g);
    p.drawPath(c);
    const qreal f = flip ? -1 : 1;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(228, 188, 114, 210));
    const struct
    {
        qreal dx, dy, r;
    } curls[] = {{-6, 8, 8.5}, {14, 9, 6}, {-24, 9, 4.5}};
    for (const auto &k : curls) {
        QTransform t;
        t.translate(at.x() + f * k.dx * s, at.y() + k.dy * s);
        t.scale(f * s, s);
        p.drawPath(t.map(scrollCurl(2, k.r, 1.15, 1.8, 0.9)));
    }
}

} // namespace

void paintHero(QImage &img)
{
    QImage layer = canvas(kWidth, kHeight);
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);

    // Crag under the hero's feet.
    QPainterPath rock;
    rock.moveTo(36, 792);
    rock.lineTo(52, 720);
    rock.lineTo(78, 702);
    rock.lineTo(104, 696);
    rock.lineTo(160, 700);
    rock.lineTo(220, 693);
    rock.lineTo(268, 690);
    rock.lineTo(290, 704);
    rock.lineTo(304, 730);
    rock.lineTo(300, 792);
    rock.closeSubpath();
    QLinearGradient rockGrad(QPointF(0, 690), QPointF(0, 780));
    rockGrad.setColorAt(0.0, QColor(74, 52, 32));
    rockGrad.setColorAt(1.0, QColor(22, 14, 8));
    p.setPen(Qt::NoPen);
    p.setBrush(rockGrad);
    p.drawPath(rock);
    for (const QLineF &facet : {QLineF(104, 697, 120, 740), QLineF(220, 694, 206, 744), QLineF(268, 691, 276, 730)})
        p.fillPath(ribbon(facet.p1(), facet.pointAt(0.3), facet.pointAt(0.7), facet.p2(), 1.6, 0.4),
                   QColor(200, 150, 90, 90));
    p.setBrush(QColor(230, 180, 110, 170));
    p.drawPath(innerBand(rock, 1.4).intersected(rectPath(QRectF(0, 686, 400, 26))));

    const QColor sash(146, 36, 22);
    const QColor sashHi(196, 70, 44);
    // Behind the figure: hat ribbons, hair and sash ends blown back.
    QPainterPath ribbons = ribbon({120, 268}, {86, 294}, {60, 262}, {22, 292}, 5, 2);
    ribbons = ribbons.united(ribbon({124, 272}, {96, 316}, {66, 300}, {34, 342}, 4.5, 1.6));
    ribbons = ribbons.united(ribbon({150, 438}, {122, 456}, {98, 440}, {62, 468}, 8, 3));
    ribbons = ribbons.united(ribbon({150, 444}, {126, 482}, {102, 486}, {72, 510}, 7, 2.5));
    paintPart(p, ribbons, sash, sash.darker(130), 70);
    paintPart(p, ribbon({164, 282}, {134, 292}, {112, 286}, {80, 302}, 10, 2), QColor(34, 24, 16), QColor(20, 14, 9),
              170);

    const QPainterPath cape = heroCape();
    paintPart(p, cape, QColor(30, 21, 14), QColor(12, 8, 5), 220);
    // Folds running down the cape.
    const struct
    {
        QPointF a, c1, c2, b;
    } capeFolds[] = {{{108, 330}, {84, 380}, {60, 420}, {36, 470}},
                     {{124, 340}, {100, 420}, {70, 500}, {44, 562}},
                     {{136, 380}, {120, 460}, {100, 560}, {76, 640}}};
    for (const auto &f : capeFolds)
        p.fillPath(ribbon(f.a, f.c1, f.c2, f.b, 2.2, 0.4), QColor(90, 64, 40, 90));

    const QPainterPath robe = heroRobe();
    paintPart(p, robe, QColor(70, 50, 32), QColor(30, 21, 13), 200);
    const struct
    {
        QPointF a, c1, c2, b;
    } robeFolds[] = {{{150, 470}, {144, 540}, {132, 620}, {122, 684}},
                     {{172, 460}, {172, 540}, {170, 620}, {168, 692}},
                     {{192, 456}, {198, 540}, {204, 620}, {210, 690}}};
    for (const auto &f : robeFolds)
        p.fillPath(ribbon(f.a, f.c1, f.c2, f.b, 2.2, 0.5), QColor(14, 9, 5, 120));
    // Crossed collar: the right lapel laps over the left.
    p.fillPath(ribbon({166, 300}, {172, 318}, {180, 336}, {192, 356}, 3.2, 2.2), QColor(120, 92, 62, 170));
    p.fillPath(ribbon({190, 298}, {192, 318}, {193, 336}, {192, 356}, 3.2, 2.2), QColor(150, 118, 80, 190));

    const QPainterPath panel = heroPanel();
    paintPart(p, panel, QColor(84, 60, 38), QColor(40, 28, 17), 180);

    QPainterPath boots;
    boots.addRoundedRect(QRectF(116, 688, 38, 11), 5, 5);
    boots.addRoundedRect(QRectF(200, 686, 42, 11), 5, 5);
    paintPart(p, boots, QColor(40, 28, 18), QColor(16, 10, 6), 120);

    QPainterPath belt;
    belt.moveTo(138, 428);
    belt.cubicTo(170, 436, 200, 434, 222, 424);
    belt.lineTo(222, 440);
    belt.cubicTo(200, 450, 170, 452, 140, 444);
    belt.closeSubpath();
    paintPart(p, belt.intersected(robe), sashHi, sash, 200);
    paintGold(p, circle(QPointF(196, 440), 3.4), State::Normal, 0.6);

    QPainterPath head;
    head.addEllipse(QRectF(158, 250, 40, 52));
    paintPart(p, head, QColor(60, 42, 28), QColor(34, 23, 14), 230);

    const QPainterPath hat = heroHat();
    paintPart(p, hat, QColor(104, 78, 48), QColor(38, 26, 15), 240);
    p.save();
    p.setClipPath(hat);
    for (int i = 1; i <= 5; ++i) {
        const qreal t = i / 6.0;
        QPainterPath ring;
        ring.moveTo(174 - 88 * t, 211 + 62 * t);
        ring.quadTo(174, 211 + 76 * t, 174 + 96 * t, 211 + 50 * t);
        p.setPen(QPen(QColor(160, 122, 74, 100), 1.0));
        p.setBrush(Qt::NoBrush);
        p.drawPath(ring);
    }
    // Shadow under the brim.
    QLinearGradient brim(QPointF(0, 256), QPointF(0, 280));
    brim.setColorAt(0.0, QColor(0, 0, 0, 0));
    brim.setColorAt(1.0, QColor(0, 0, 0, 120));
    p.fillRect(QRectF(80, 250, 200, 36), brim);
    p.restore();

    paintSword(p, false);
    const QPainterPath arm = heroArm();
    paintPart(p, arm, QColor(82, 60, 38), QColor(44, 31, 19), 220);
    p.fillPath(ribbon({212, 330}, {228, 370}, {236, 410}, {246, 446}, 1.8, 0.4), QColor(14, 9, 5, 110));
    paintSword(p, true);
    paintPart(p, circle(kFist, 7.5), QColor(86, 62, 42), QColor(52, 36, 24), 200);

    // The whole silhouette gets one more, stronger rim where it meets the sky.
    QPainterPath figure = cape.united(robe).united(panel).united(arm).united(hat).united(head);
    QLinearGradient rimGrad(QPointF(110, 210), QPointF(280, 700));
    rimGrad.setColorAt(0.0, QColor(255, 240, 190, 230));
    rimGrad.setColorAt(0.55, QColor(236, 190, 116, 130));
    rimGrad.setColorAt(1.0, QColor(200, 150, 90, 40));
    p.setPen(Qt::NoPen);
    p.setBrush(rimGrad);
    p.drawPath(innerBand(figure, 1.5));

    // Auspicious clouds drift round the crag.
    paintCloud(p, QPointF(36, 742), 1.0, false);
    paintCloud(p, QPointF(262, 748), 0.9, true);
    paintCloud(p, QPointF(150, 764), 0.8, false);
    p.end();

    // The bottom melts away so the picture has no hard lower edge.
    QPainter c(&layer);
    QLinearGradient fadeGrad(QPointF(0, 748), QPointF(0, 784));
    fadeGrad.setColorAt(0.0, Qt::black);
    fadeGrad.setColorAt(1.0, Qt::transparent);
    c.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    c.fillRect(QRect(0, 0, kWidth, kHeight), fadeGrad);
    c.end();

    QPainter out(&img);
    // The hero may step over the frame's edge but never into the page.
    out.setClipPath(rectPath(QRectF(0, 0, kWidth, kHeight)).subtracted(rectPath(QRectF(kOpening))));
    out.drawImage(0, 0, layer);
}

} // namespace art::launcher
