/*
 * Paints the moon-and-sword emblem and its scroll ornaments, then writes them out as the
 * application icon, an icon theme tree and the game logo. paintEmblem works from a centre and a
 * radius, so a single drawing serves every size; the icon writers render it on a fresh canvas,
 * finish the painter, add a shadow behind and save. scrollCurl yields one curl, and flourishPair
 * builds the wings of the logo from mirrored copies of it. No state is kept between calls, and the
 * writers report failure through their bool result.
 */
#include "art.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QTransform>
#include <cmath>
#include <cstdio>

namespace art {

// Paints from back to front: ring, studs, sunken field, moon, sword, gloss. Lengths are fractions
// of r, while pen widths have a floor so that outlines stay visible on tiny icons. The gradient
// colours pass through tone() with s, and the painter's own state is restored at the end.
void paintEmblem(QPainter &p, QPointF c, qreal r, State s)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor rimDark(34, 18, 6, 230);

    QPainterPath outer;
    outer.addEllipse(c, r, r);
    QLinearGradient ringGrad(c + QPointF(-r, -r), c + QPointF(r * 0.8, r));
    ringGrad.setColorAt(0.0, tone(pal::goldHi, s));
    ringGrad.setColorAt(0.45, tone(pal::gold, s));
    ringGrad.setColorAt(1.0, tone(pal::goldLo, s));
    p.setPen(QPen(rimDark, std::max<qreal>(1.0, r * 0.05)));
    p.setBrush(ringGrad);
    p.drawPath(outer);

    // Studs around the ring only where there is room for them to read as studs.
    if (r >= 16) {
        const int studs = 16;
        for (int i = 0; i < studs; ++i) {
            const qreal a = 2 * M_PI * i / studs;
            // The ring runs from 0.76 r to r, so 0.885 r puts the studs about midway across it.
            const QPointF at = c + QPointF(std::cos(a), std::sin(a)) * r * 0.885;
            const qreal sr = r * 0.045;
            p.setPen(Qt::NoPen);
            p.setBrush(alpha(QColor(60, 34, 10), 200));
            p.drawEllipse(at + QPointF(0.3, 0.5), sr, sr);
            p.setBrush(tone(QColor(255, 240, 200), s));
            p.drawEllipse(at, sr * 0.8, sr * 0.8);
        }
    }

    const qreal ri = r * 0.76;
    QRadialGradient field(c + QPointF(0, -ri * 0.35), ri * 1.25);
    field.setColorAt(0.0, tone(pal::crimsonHi, s));
    field.setColorAt(0.6, tone(pal::crimson, s));
    field.setColorAt(1.0, tone(pal::crimsonLo, s));
    p.setPen(QPen(QColor(40, 14, 6), std::max<qreal>(1.0, r * 0.06)));
    p.setBrush(field);
    p.drawEllipse(c, ri, ri);
    // A lit lower lip makes the field read as sunk into the ring.
    p.setPen(QPen(alpha(tone(pal::goldHi, s), 150), std::max<qreal>(0.8, r * 0.03)));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so this
    // runs from 200 to 340 degrees, along the bottom.
    p.drawArc(QRectF(c.x() - ri - 0.5, c.y() - ri - 0.5, 2 * ri + 1, 2 * ri + 1), 200 * 16, 140 * 16);

    // Crescent moon.
    QPainterPath moon;
    moon.addEllipse(c + QPointF(-0.10 * r, -0.06 * r), 0.46 * r, 0.46 * r);
    QPainterPath bite;
    bite.addEllipse(c + QPointF(0.09 * r, -0.19 * r), 0.40 * r, 0.40 * r);
    // The bite is smaller than the moon but shifted right and up by about 0.23 r. It reaches 0.63
    // r from the moon's centre, past the 0.46 r edge, so the horns stay open and the thick side
    // faces lower left.
    moon = moon.subtracted(bite);
    QLinearGradient moonGrad(c + QPointF(-0.5 * r, -0.4 * r), c + QPointF(0.3 * r, 0.4 * r));
    moonGrad.setColorAt(0.0, tone(QColor(255, 246, 214), s));
    moonGrad.setColorAt(1.0, tone(QColor(226, 178, 96), s));
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(QColor(255, 210, 130), 60));
    p.drawPath(innerBand(moon, r * 0.08).united(moon).translated(0, 0)); // faint halo
    p.setBrush(moonGrad);
    p.drawPath(moon);

    // Sword, point up.
    const qreal bw = 0.065 * r;
    QPolygonF blade;
    blade << c + QPointF(0, -0.66 * r) << c + QPointF(bw, -0.52 * r) << c + QPointF(bw, 0.22 * r)
          << c + QPointF(-bw, 0.22 * r) << c + QPointF(-bw, -0.52 * r);
    QLinearGradient bladeGrad(c + QPointF(-bw, 0), c + QPointF(bw, 0));
    bladeGrad.setColorAt(0.0, tone(QColor(255, 252, 240), s));
    // The two stops at 0.49 and 0.51 turn the gradient into a near-hard edge, which reads as a
    // ridge down the middle of the blade.
    bladeGrad.setColorAt(0.49, tone(QColor(222, 214, 196), s));
    bladeGrad.setColorAt(0.51, tone(QColor(150, 140, 124), s));
    bladeGrad.setColorAt(1.0, tone(QColor(112, 100, 86), s));
    p.setPen(QPen(QColor(28, 14, 6, 220), std::max<qreal>(0.7, r * 0.025)));
    p.setBrush(bladeGrad);
    p.drawPolygon(blade);

    // At the centre line the guard spans about 0.22 r to 0.315 r. The blade stops at 0.22 r and
    // the grip starts at 0.31 r, so moving one of the three means moving the others or a gap
    // opens.
    QPainterPath guard;
    guard.moveTo(c + QPointF(-0.27 * r, 0.17 * r));
    guard.quadTo(c + QPointF(0, 0.27 * r), c + QPointF(0.27 * r, 0.17 * r));
    guard.lineTo(c + QPointF(0.22 * r, 0.29 * r));
    guard.quadTo(c + QPointF(0, 0.34 * r), c + QPointF(-0.22 * r, 0.29 * r));
    guard.closeSubpath();
    paintGold(p, guard, s, std::max<qreal>(0.5, r * 0.02));

    p.setPen(QPen(QColor(28, 14, 6, 220), std::max<qreal>(0.6, r * 0.02)));
    p.setBrush(tone(QColor(58, 24, 14), s));
    p.drawRect(QRectF(c.x() - 0.045 * r, c.y() + 0.31 * r, 0.09 * r, 0.21 * r));
    QPainterPath pommel;
    pommel.addEllipse(c + QPointF(0, 0.57 * r), 0.07 * r, 0.07 * r);
    paintGold(p, pommel, s, std::max<qreal>(0.5, r * 0.02));

    // Soft gloss over the upper half of the whole medallion.
    QPainterPath gloss;
    gloss.addEllipse(QRectF(c.x() - r * 0.8, c.y() - r * 0.95, r * 1.6, r * 1.0));
    QLinearGradient glossGrad(c + QPointF(0, -r), c + QPointF(0, 0));
    glossGrad.setColorAt(0.0, QColor(255, 255, 255, 70));
    glossGrad.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glossGrad);
    p.drawPath(gloss.intersected(outer));
    p.restore();
}

// The tail stops one step short of its end because the spiral's first point, at phi 0, is exactly
// (tail, 0). The spiral also leaves that point along +x, so there is no kink. Its radius shrinks
// to 38% by the last point. turns must be above zero, since phi is divided by the total angle.
QPainterPath scrollCurl(qreal tail, qreal radius, qreal turns, qreal w0, qreal w1)
{
    std::vector<QPointF> pts;
    const int tailSteps = 8;
    for (int i = 0; i < tailSteps; ++i)
        pts.emplace_back(tail * i / tailSteps, 0);
    const QPointF centre(tail, -radius);
    const qreal total = 2 * M_PI * turns;
    const int steps = std::max(24, int(turns * 64));
    for (int i = 0; i <= steps; ++i) {
        const qreal phi = total * i / steps;
        const qreal rr = radius * (1.0 - 0.62 * phi / total);
        pts.push_back(centre + QPointF(std::sin(phi), std::cos(phi)) * rr);
    }
    return taperedStroke(pts, w0, w1);
}

QPainterPath flourishPair(QPointF c, qreal gap, qreal tail, qreal radius, qreal width)
{
    QPainterPath one = scrollCurl(tail, radius, 1.1, width, width * 0.5);
    // Adds a smaller curl, flipped to roll downwards, that branches off 35% along the tail.
    // QTransform applies the last call to the points first, so the flip happens before the shift;
    // the left arm below relies on the same order.
    QTransform down;
    down.translate(tail * 0.35, 0);
    down.scale(1, -1);
    one = one.united(down.map(scrollCurl(tail * 0.55, radius * 0.62, 0.95, width * 0.85, width * 0.45)));
    QTransform right, left;
    right.translate(c.x() + gap, c.y());
    left.translate(c.x() - gap, c.y());
    left.scale(-1, 1);
    return right.map(one).united(left.map(one));
}

// The application icon at `px` pixels square: the 64-pixel drawing scaled, shadow included.
static QImage appIcon(int px)
{
    // At 16 pixels k is 0.25 and the emblem's radius 7.4, too small for studs; they appear from 35
    // pixels up. The shadow's numbers round to 0 and 1 there, so qMax keeps both at 1 or more; at
    // 256 pixels they are 4 and 8.
    const qreal k = px / 64.0;
    QImage img = canvas(px, px);
    QPainter p(&img);
    paintEmblem(p, QPointF(31.5, 31) * k, 29.5 * k);
    // The painter has to let go of the image before the shadow is worked into it.
    p.end();
    addShadowBehind(img, QPoint(0, qMax(1, qRound(k))), qMax(1, qRound(2 * k)), 0.6);
    return img;
}

bool writeIcons(const QString &dir)
{
    bool ok = true;
    ok &= save(appIcon(64), dir, "zorvek.png", false);
    {
        QImage img = canvas(74, 45);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // The wings start 19.5 either side of the centre, inside the emblem's radius of 20.5, so
        // painting the emblem afterwards hides their roots.
        QPainterPath wings = flourishPair(QPointF(37, 25.5), 19.5, 6, 5.2, 3.2);
        paintGold(p, wings, State::Normal, 0.8);
        paintEmblem(p, QPointF(37, 22), 20.5);
        p.end();
        addShadowBehind(img, QPoint(0, 1), 2, 0.6);
        ok &= save(img, dir, "game_applogo.png", false);
    }
    return ok;
}

bool writeThemeIcons(const QString &dir)
{
    // The sizes desktops ask the hicolor theme for, each also at twice the pixels for HiDPI screens.
    static const int sizes[] = {16, 24, 32, 48, 64, 128, 256};
    bool ok = true;
    for (const int size : sizes) {
        for (const int scale : {1, 2}) {
            // Both %1 markers take the same number, so size 16 at scale 2 gives
            // hicolor/16x16@2/apps, holding a 32-pixel image.
            QString folder = QStringLiteral("hicolor/%1x%1").arg(size);
            if (scale == 2)
                folder += QStringLiteral("@2");
            folder += QStringLiteral("/apps");
            // mkpath also succeeds when the folder already exists. A folder that can't be made
            // ends the run at once, whereas a failed save is remembered in ok and the remaining
            // sizes are still written.
            if (!QDir(dir).mkpath(folder)) {
                std::fprintf(stderr, "cannot create %s/%s\n", qPrintable(dir), qPrintable(folder));
                return false;
            }
            ok &= save(appIcon(size * scale), dir, folder + QStringLiteral("/zorvek.png"), false);
        }
    }
    return ok;
}

} // namespace art
