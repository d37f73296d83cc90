#include "art.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QTransform>
#include <cmath>
#include <cstdio>

namespace art {

namespace {

// Launcher window layout; the buttons and the web page are placed by the launcher itself at these spots.
constexpr int kWidth = 1024;
constexpr int kHeight = 793;
const QRectF kBody(295.5, 163.5, 716, 537); // bronze frame, outer edge
const QRect kStrip(315, 181, 671, 48); // button strip, rows 181..228
const QRect kPage(315, 231, 672, 449); // web page, must stay pure black
const QRectF kOpening(315, 181, 671, 498); // strip plus page, inside the gold lip
const QPointF kCloseCentre(1007, 177); // 24x24 close button at 995,165
const QPointF kMinCentre(987.5, 193.5); // 21x21 minimise button at 977,183
constexpr int kTileW = 123;
constexpr int kTileH = 47;
constexpr int kBbsX = 859;

QColor stripColour(int y)
{
    if (y <= kStrip.top())
        return QColor(96, 72, 44); // light catching the strip's upper edge
    const qreal t = std::pow(qreal(y - kStrip.top() - 1) / (kStrip.height() - 2), 0.85);
    return mix(QColor(54, 37, 21), QColor(19, 12, 7), std::clamp<qreal>(t, 0, 1));
}

// Row by row, so the opaque buttons reproduce the strip exactly wherever they are placed.
void paintStrip(QPainter &p, const QRect &area, int originY)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        p.fillRect(QRect(area.left(), y, area.width(), 1), stripColour(y + originY));
}

QPainterPath roundRect(const QRectF &r, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

QPainterPath rectPath(const QRectF &r)
{
    QPainterPath path;
    path.addRect(r);
    return path;
}

QPainterPath circle(QPointF c, qreal r)
{
    QPainterPath path;
    path.addEllipse(c, r, r);
    return path;
}

QPainterPath chamfered(const QRectF &r, qreal c)
{
    QPainterPath path;
    path.moveTo(r.left() + c, r.top());
    path.lineTo(r.right() - c, r.top());
    path.lineTo(r.right(), r.top() + c);
    path.lineTo(r.right(), r.bottom() - c);
    path.lineTo(r.right() - c, r.bottom());
    path.lineTo(r.left() + c, r.bottom());
    path.lineTo(r.left(), r.bottom() - c);
    path.lineTo(r.left(), r.top() + c);
    path.closeSubpath();
    return path;
}

// ---------------------------------------------------------------------------------------------------------------
// Scene behind the hero: night sky, moon, distant peaks, mist.

qreal ridge(qreal x, qreal seed)
{
    return std::sin(x * 0.021 + seed) * 22 + std::sin(x * 0.057 + seed * 2.3) * 9 + std::sin(x * 0.13 + seed * 4.1) * 3;
}

void paintScene(QImage &img)
{
    QImage layer = canvas(kWidth, kHeight);
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);

    const QPointF moonC(178, 318);
    const qreal moonR = 118;

    // Night sky behind everything: dark and warm so it belongs to the bronze frame.
    QRadialGradient sky(QPointF(0, 0), 1);
    sky.setCoordinateMode(QGradient::ObjectMode);
    sky.setCenter(0.5, 0.5);
    sky.setFocalPoint(0.5, 0.4);
    sky.setRadius(0.5);
    sky.setColorAt(0.0, QColor(62, 43, 28));
    sky.setColorAt(0.5, QColor(32, 21, 13));
    sky.setColorAt(0.8, QColor(18, 12, 7, 230));
    sky.setColorAt(1.0, QColor(14, 9, 5, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawEllipse(QRectF(-60, 60, 460, 760));

    QRadialGradient halo(moonC, moonR * 2.0);
    halo.setColorAt(0.45, QColor(255, 214, 140, 120));
    halo.setColorAt(0.7, QColor(200, 140, 70, 40));
    halo.setColorAt(1.0, QColor(200, 140, 70, 0));
    p.setBrush(halo);
    p.drawEllipse(moonC, moonR * 2.0, moonR * 2.0);

    QRadialGradient moon(moonC + QPointF(-30, -36), moonR * 1.25);
    moon.setColorAt(0.0, QColor(255, 249, 226));
    moon.setColorAt(0.6, QColor(246, 224, 170));
    moon.setColorAt(1.0, QColor(214, 170, 104));
    p.setBrush(moon);
    p.drawEllipse(moonC, moonR, moonR);
    // Faint maria so the disc is not a flat sticker.
    const struct
    {
        qreal dx, dy, rx, ry, a;
    } maria[] = {{-40, -20, 34, 24, 26}, {22, 30, 42, 30, 22}, {-10, 58, 26, 18, 18}, {48, -44, 20, 16, 20}};
    for (const auto &m : maria) {
        QRadialGradient g(moonC + QPointF(m.dx, m.dy), std::max(m.rx, m.ry));
        g.setColorAt(0.0, QColor(176, 128, 70, int(m.a)));
        g.setColorAt(1.0, QColor(176, 128, 70, 0));
        p.setBrush(g);
        p.drawEllipse(moonC + QPointF(m.dx, m.dy), m.rx, m.ry);
    }

    // Thin cloud wisps drifting across the moon.
    const struct
    {
        qreal x0, y, len, w;
        int a;
    } wisps[] = {{40, 292, 230, 7, 150}, {96, 306, 190, 4, 120}, {10, 392, 250, 9, 160}, {150, 404, 160, 4, 110}};
    for (const auto &w : wisps) {
        QPainterPath line;
        line.moveTo(w.x0, w.y);
        line.cubicTo(w.x0 + w.len * 0.3, w.y - 6, w.x0 + w.len * 0.7, w.y + 5, w.x0 + w.len, w.y - 2);
        const QPainterPath band = taperedStroke(samplePath(line, 40), w.w * 0.3, w.w * 0.15, true)
                                      .united(taperedStroke(samplePath(line, 40), w.w, w.w * 0.2, true));
        QLinearGradient g(QPointF(w.x0, 0), QPointF(w.x0 + w.len, 0));
        g.setColorAt(0.0, QColor(40, 26, 16, 0));
        g.setColorAt(0.3, QColor(40, 26, 16, w.a));
        g.setColorAt(1.0, QColor(40, 26, 16, 0));
        p.setBrush(g);
        p.drawPath(band);
    }

    // Two ranges of peaks, the far one paler, both sinking into mist.
    const struct
    {
        qreal base, seed;
        QColor top, bottom;
    } ranges[] = {{520, 1.7, QColor(96, 70, 46, 220), QColor(96, 70, 46, 0)},
                  {588, 4.2, QColor(52, 36, 22, 245), QColor(52, 36, 22, 0)}};
    for (const auto &r : ranges) {
        QPainterPath hills;
        hills.moveTo(-10, r.base + 140);
        for (int x = -10; x <= 340; x += 4)
            hills.lineTo(x,
                         r.base - 40 + ridge(x, r.seed) - 30 * std::exp(-std::pow((x - 70 - r.seed * 20) / 40.0, 2)));
        hills.lineTo(340, r.base + 140);
        hills.closeSubpath();
        QLinearGradient g(QPointF(0, r.base - 90), QPointF(0, r.base + 110));
        g.setColorAt(0.0, r.top);
        g.setColorAt(0.55, mix(r.top, r.bottom, 0.4));
        g.setColorAt(1.0, r.bottom);
        p.setBrush(g);
        p.drawPath(hills);
    }
    // Embers drifting on the wind, fixed seed so every build scatters them alike.
    Rng rng(0x7a11u);
    for (int i = 0; i < 26; ++i) {
        const QPointF at(20 + rng.uniform() * 270, 170 + rng.uniform() * 500);
        const qreal r = 0.8 + rng.uniform() * 1.6;
        const int a = 90 + int(rng.uniform() * 150);
        QRadialGradient ember(at, r * 3.5);
        ember.setColorAt(0.0, QColor(255, 232, 170, a));
        ember.setColorAt(0.3, QColor(255, 190, 100, a / 2));
        ember.setColorAt(1.0, QColor(255, 160, 80, 0));
        p.setBrush(ember);
        p.drawEllipse(at, r * 3.5, r * 3.5);
    }
    p.end();

    // Soft oval vignette so the painting dissolves into the desktop instead of ending in a box.
    QImage mask = canvas(kWidth, kHeight);
    QPainter m(&mask);
    m.setRenderHint(QPainter::Antialiasing);
    QRadialGradient fade(QPointF(0, 0), 1);
    fade.setCoordinateMode(QGradient::ObjectMode);
    fade.setCenter(0.5, 0.5);
    fade.setFocalPoint(0.5, 0.5);
    fade.setRadius(0.5);
    fade.setColorAt(0.0, Qt::black);
    fade.setColorAt(0.78, Qt::black);
    fade.setColorAt(1.0, Qt::transparent);
    m.setPen(Qt::NoPen);
    m.setBrush(fade);
    m.drawEllipse(QRectF(-6, 80, 440, 740));
    m.end();
    QPainter c(&layer);
    c.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    c.drawImage(0, 0, mask);
    c.end();

    QPainter out(&img);
    out.drawImage(0, 0, layer);
}

// ---------------------------------------------------------------------------------------------------------------
// The hero: a wandering swordsman in a bamboo hat, backlit by the moon, his cape streaming left.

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

// ---------------------------------------------------------------------------------------------------------------
// The bronze frame.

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

// ---------------------------------------------------------------------------------------------------------------
// Title logo.

void paintLogo(QImage &img)
{
    QImage layer = canvas(kWidth, kHeight);
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);

    // Word mark with tall initials.
    const struct
    {
        const char *text;
        int px;
    } parts[] = {{"T", 64}, {"amberly", 46}, {"O", 64}, {"rrinath", 46}};
    QPainterPath word;
    qreal x = 0;
    for (const auto &part : parts) {
        const QFont f = serifFont(part.px, true);
        const QString s = QString::fromLatin1(part.text);
        QPainterPath seg;
        seg.addText(x, 0, f, s);
        word.addPath(seg);
        x += QFontMetricsF(f).horizontalAdvance(s) - 1;
    }
    const qreal maxW = 392;
    const qreal k = std::min<qreal>(1.0, maxW / word.boundingRect().width());
    QTransform fit;
    fit.scale(k, k);
    word = fit.map(word);
    word = word.translated(650.5 - word.boundingRect().center().x(), 104);
    word.setFillRule(Qt::WindingFill);

    paintGold(p, word, State::Normal, 2.4, true);

    // Subtitle on a rule with diamonds.
    const QString sub = QString::fromUtf8("坦伯利 · 奥里纳斯");
    QFont sf = serifFont(17, true);
    sf.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    const QPainterPath subPath = centredAt(textPath(sub, sf), QPointF(650.5, 134));
    const QRectF sb = subPath.boundingRect();
    for (int side : {-1, 1}) {
        const qreal inner = side < 0 ? sb.left() - 12 : sb.right() + 12;
        const qreal outer = 650.5 + side * 196;
        std::vector<QPointF> pts;
        for (int i = 0; i <= 20; ++i)
            pts.emplace_back(inner + (outer - inner) * i / 20.0, 134);
        paintGold(p, taperedStroke(pts, 2.6, 0.6, true), State::Normal, 0.8);
        QPainterPath diamond;
        const QPointF d(inner - side * 1, 134);
        diamond.moveTo(d + QPointF(0, -4.5));
        diamond.lineTo(d + QPointF(4.5, 0));
        diamond.lineTo(d + QPointF(0, 4.5));
        diamond.lineTo(d + QPointF(-4.5, 0));
        diamond.closeSubpath();
        paintGold(p, diamond, State::Normal, 0.8);
    }
    p.setPen(QPen(QColor(24, 13, 5, 230), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(subPath);
    p.setPen(Qt::NoPen);
    p.setBrush(pal::ivory);
    p.drawPath(subPath);
    p.end();

    // Dark halo keeps the gold readable over any desktop.
    addShadowBehind(layer, QPoint(0, 2), 10, 0.9);
    QPainter out(&img);
    out.drawImage(0, 0, layer);
}

void paintLoadingCaption(QImage &img)
{
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(kPage, Qt::black);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);

    const QPointF c(kPage.left() + kPage.width() / 2.0, kPage.top() + kPage.height() / 2.0);
    // Twelve petals of fading gold, like a spinner caught mid-turn.
    const QPointF ring = c + QPointF(0, -18);
    for (int i = 0; i < 12; ++i) {
        const qreal a = 2 * M_PI * i / 12 - M_PI / 2;
        const QPointF at = ring + QPointF(std::cos(a), std::sin(a)) * 13;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(226, 186, 112, 40 + i * 18));
        p.drawEllipse(at, 2.4, 2.4);
    }
    drawTextCentred(p, QString::fromUtf8("正在加载…"), sansFont(16), c + QPointF(0, 16), QColor(214, 192, 146));
}

// The launcher shapes its window from this picture and shows the page on top of it: guard the few pixels it relies on.
bool checkBackground(const QImage &img)
{
    // Checked in device pixels, so the @2x picture is held to the same.
    const int k = qRound(img.devicePixelRatio());
    const QRect page(kPage.topLeft() * k, kPage.size() * k);
    bool ok = true;
    for (QPoint corner : {QPoint(0, 0), QPoint(img.width() - 1, 0), QPoint(img.width() - 1, img.height() - 1),
                          QPoint(0, img.height() - 1)}) {
        if (qAlpha(img.pixel(corner)) != 0) {
            std::fprintf(stderr, "bg.png: corner %d,%d is not transparent\n", corner.x(), corner.y());
            ok = false;
        }
    }
    for (int y = page.top(); y <= page.bottom(); ++y) {
        for (int x = page.left(); x <= page.right(); ++x) {
            if (qAlpha(img.pixel(x, y)) != 255) {
                std::fprintf(stderr, "bg.png: page pixel %d,%d is not opaque\n", x, y);
                return false;
            }
        }
    }
    for (QPointF c : {kCloseCentre, kMinCentre}) {
        if (qAlpha(img.pixel((c * k).toPoint())) == 0) {
            std::fprintf(stderr, "bg.png: nothing under the window button at %g,%g\n", c.x(), c.y());
            ok = false;
        }
    }
    return ok;
}

QImage launcherBackground()
{
    QImage img = canvas(kWidth, kHeight);
    paintScene(img);
    paintFrame(img);
    paintLogo(img);
    paintHero(img);
    addShadowBehind(img, QPoint(2, 3), 6, 0.6);
    paintLoadingCaption(img);
    return img;
}

// ---------------------------------------------------------------------------------------------------------------
// Buttons.

QImage stripTile(const QString &label, State s, bool nestleMin)
{
    QImage img = canvas(kTileW, kTileH);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    paintStrip(p, QRect(0, 0, kTileW, kTileH), kStrip.top());

    // The last plaque curves around the minimise button's seat, which the launcher draws just to its right.
    const QPointF seat = kMinCentre - QPointF(kBbsX, kStrip.top());
    QPainterPath plaque = chamfered(QRectF(5.5, 7.5, 112, 32), 5);
    if (nestleMin)
        plaque = plaque.subtracted(circle(seat, 17));

    if (s == State::Hover) {
        QImage glow = canvas(kTileW, kTileH);
        QPainter g(&glow);
        g.setRenderHint(QPainter::Antialiasing);
        g.fillPath(plaque, QColor(255, 200, 110));
        g.end();
        p.drawImage(0, 0, blurredAlpha(glow, 6, QColor(255, 196, 100, 150)));
    }

    QLinearGradient frameGrad(QPointF(0, 7.5), QPointF(0, 39.5));
    frameGrad.setColorAt(0.0, tone(pal::goldHi, s));
    frameGrad.setColorAt(0.5, tone(pal::gold, s));
    frameGrad.setColorAt(1.0, tone(pal::goldLo, s));
    p.setPen(QPen(QColor(16, 9, 4), 1));
    p.setBrush(frameGrad);
    p.drawPath(plaque);

    const QPainterPath field = plaque.subtracted(innerBand(plaque, 2.2));
    QLinearGradient fieldGrad(QPointF(0, 10), QPointF(0, 37));
    fieldGrad.setColorAt(0.0, tone(QColor(122, 36, 22), s));
    fieldGrad.setColorAt(0.5, tone(QColor(84, 22, 13), s));
    fieldGrad.setColorAt(1.0, tone(QColor(52, 12, 7), s));
    p.setPen(Qt::NoPen);
    p.setBrush(fieldGrad);
    p.drawPath(field);
    // A hairline of gold inside the lacquer and a sheen on its upper half.
    p.setBrush(alpha(tone(pal::gold, s), 110));
    p.drawPath(innerBand(field, 0.8));
    QLinearGradient sheen(QPointF(0, 10), QPointF(0, 24));
    sheen.setColorAt(0.0, QColor(255, 230, 200, s == State::Hover ? 70 : 46));
    sheen.setColorAt(1.0, QColor(255, 230, 200, 0));
    p.setBrush(sheen);
    p.drawPath(field.intersected(rectPath(QRectF(0, 0, kTileW, 24))));

    const qreal cx = nestleMin ? 58.5 : 61.5;
    QPainterPath text = centredAt(textPath(label, serifFont(17, true)), QPointF(cx, 23.5));
    paintGold(p, text, s, 1.3, s == State::Hover);
    p.end();

    if (nestleMin) {
        // Leave the seat to the background so both pictures can overlap there.
        QPainter c(&img);
        c.setRenderHint(QPainter::Antialiasing);
        c.setCompositionMode(QPainter::CompositionMode_Clear);
        c.setPen(Qt::NoPen);
        c.setBrush(Qt::black);
        c.drawPath(circle(seat, 15).united(rectPath(QRectF(118.5, 0, 10, kTileH))));
    }
    return img;
}

QImage roundButton(int size, const QColor &base, bool cross, State s)
{
    QImage img = canvas(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal shift = s == State::Press ? 0.6 : 0.0;
    const qreal r = size / 2.0 - 1.3;
    const QPointF c(size / 2.0 + shift, size / 2.0 + shift);

    const QColor hi = tone(base.lighter(150), s), mid = tone(base, s), lo = tone(base.darker(210), s);
    p.setPen(QPen(QColor(30, 12, 6, 220), 1.0));
    QLinearGradient ringGrad(c + QPointF(0, -r), c + QPointF(0, r));
    ringGrad.setColorAt(0.0, tone(pal::goldHi, s));
    ringGrad.setColorAt(1.0, tone(pal::goldLo, s));
    p.setBrush(ringGrad);
    p.drawEllipse(c, r, r);

    const qreal ri = r - 1.6;
    QRadialGradient ball(c + QPointF(0, ri * 0.35), ri * 1.2);
    ball.setColorAt(0.0, hi);
    ball.setColorAt(0.55, mid);
    ball.setColorAt(1.0, lo);
    p.setPen(Qt::NoPen);
    p.setBrush(ball);
    p.drawEllipse(c, ri, ri);
    // Glass highlight across the top.
    QLinearGradient gloss(c + QPointF(0, -ri), c + QPointF(0, 0));
    gloss.setColorAt(0.0, QColor(255, 255, 255, s == State::Press ? 90 : 150));
    gloss.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setBrush(gloss);
    p.drawEllipse(QRectF(c.x() - ri * 0.72, c.y() - ri * 0.92, ri * 1.44, ri * 0.95));

    const qreal arm = ri * 0.45;
    const QColor ink = s == State::Press ? QColor(230, 230, 230) : QColor(255, 255, 255);
    for (int pass = 0; pass < 2; ++pass) {
        // First a soft shadow under the glyph, then the glyph itself.
        const QPointF o = pass == 0 ? QPointF(0, 0.7) : QPointF();
        p.setPen(pass == 0 ? QPen(QColor(0, 0, 0, 90), 2.4, Qt::SolidLine, Qt::RoundCap)
                           : QPen(ink, 2.0, Qt::SolidLine, Qt::RoundCap));
        if (cross) {
            p.drawLine(c + o + QPointF(-arm, -arm), c + o + QPointF(arm, arm));
            p.drawLine(c + o + QPointF(-arm, arm), c + o + QPointF(arm, -arm));
        } else {
            p.drawLine(c + o + QPointF(-arm * 1.2, 0), c + o + QPointF(arm * 1.2, 0));
        }
    }
    return img;
}

} // namespace

bool writeLauncher(const QString &dir)
{
    const QImage bg = launcherBackground();
    bool ok = checkBackground(bg) && save(bg, dir, "bg.png", false);

    const struct
    {
        const char *name;
        const char *label;
        bool nestle;
    } tiles[] = {{"website", "官方网站", false},
                 {"pay", "充值中心", false},
                 {"service", "在线客服", false},
                 {"bbs", "游戏论坛", true}};
    for (const auto &t : tiles) {
        for (State s : {State::Normal, State::Hover}) {
            const QString name = QStringLiteral("launcher_%1_%2.png")
                                     .arg(QLatin1String(t.name), s == State::Hover ? "hover" : "normal");
            ok &= save(stripTile(QString::fromUtf8(t.label), s, t.nestle), dir, name, !t.nestle);
        }
    }

    const struct
    {
        const char *name;
        State s;
    } states[] = {{"normal", State::Normal}, {"hover", State::Hover}, {"press", State::Press}};
    for (const auto &st : states) {
        ok &= save(roundButton(24, QColor(200, 44, 30), true, st.s), dir,
                   QStringLiteral("launcher_close_%1.png").arg(QLatin1String(st.name)), false);
        ok &= save(roundButton(21, QColor(52, 150, 60), false, st.s), dir,
                   QStringLiteral("launcher_min_%1.png").arg(QLatin1String(st.name)), false);
    }
    return ok;
}

} // namespace art
