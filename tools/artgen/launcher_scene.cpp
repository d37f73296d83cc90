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

qreal ridge(qreal x, qreal seed)
{
    return std::sin(x * 0.021 + seed) * 22 + std::sin(x * 0.057 + seed * 2.3) * 9 + std::sin(x * 0.13 + seed * 4.1) * 3;
}

} // namespace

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

} // namespace art::launcher
