/*
 * Shared drawing kit for generated pictures: it makes transparent canvases, shades colours, builds
 * glyph and stroke outlines, paints them, post-processes pixels and writes PNG files. The one
 * drawing setting shared between calls is the scale, which must be set before a canvas is made;
 * from then on the image carries its own pixel ratio, and blurring and saving read it from there.
 * Painter work uses logical pixels, while the loops over scan lines use device pixels and
 * premultiplied colour, so they keep every channel at or below its alpha. Noise comes from a
 * seeded generator, so a given seed and image size repeat the same grain.
 */
#include "paint.h"

#include <QDir>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace art {

// A state of zero would stay zero forever, which is why the constructor swaps seed 0 for 1; from
// any other state these steps never reach zero.
std::uint32_t Rng::next()
{
    // xorshift32: tiny, portable and the same everywhere.
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return m_state;
}

double Rng::uniform()
{
    // Dropping the low 8 bits leaves a 24-bit integer, so the largest result is 16777215/16777216,
    // just under 1.
    return (next() >> 8) / double(1u << 24);
}

static int g_scale = 1;

void setScale(int scale)
{
    g_scale = scale;
}

int scale()
{
    return g_scale;
}

QImage canvas(int w, int h)
{
    // At scale 2, canvas(100, 40) holds 200x80 pixels, and the pixel ratio set below lets painters
    // go on using 100x40 coordinates. The fill is needed because a new QImage starts with
    // undefined contents.
    QImage img(w * g_scale, h * g_scale, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(g_scale);
    img.fill(Qt::transparent);
    return img;
}

bool save(const QImage &img, const QString &dir, const QString &baseName, bool opaque)
{
    // Taken from the image rather than the current scale, so the file name matches the pixels even
    // if the scale has changed since drawing.
    const int ratio = qRound(img.devicePixelRatio());
    QString name = baseName;
    if (ratio != 1)
        name.insert(name.lastIndexOf(QLatin1Char('.')), QStringLiteral("@%1x").arg(ratio));
    const QString path = QDir(dir).filePath(name);
    QImage out;
    if (opaque) {
        // Reads pixels as 32-bit values, which fits what canvas() creates. One pixel with alpha
        // below 255 fails the save before anything is written.
        for (int y = 0; y < img.height(); ++y) {
            const QRgb *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                if (qAlpha(row[x]) != 255) {
                    std::fprintf(stderr, "%s: pixel %d,%d is not opaque\n", qPrintable(name), x, y);
                    return false;
                }
            }
        }
        out = img.convertToFormat(QImage::Format_RGB32);
    } else {
        out = img.convertToFormat(QImage::Format_ARGB32);
    }
    // PNG is lossless, so the low quality number only asks for stronger compression.
    if (!out.save(path, "PNG", 9)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%-36s %4dx%-4d %s\n", qPrintable(name), out.width(), out.height(), opaque ? "opaque" : "alpha");
    return true;
}

QColor mix(const QColor &a, const QColor &b, qreal t)
{
    // t = 0 gives a and t = 1 gives b, alpha included. For red 146 and 226 at t = 0.35 the result
    // is 174.
    auto lerp = [t](float x, float y) { return float(x + (y - x) * t); };
    return QColor::fromRgbF(lerp(a.redF(), b.redF()), lerp(a.greenF(), b.greenF()), lerp(a.blueF(), b.blueF()),
                            lerp(a.alphaF(), b.alphaF()));
}

QColor alpha(QColor c, int a)
{
    c.setAlpha(a);
    return c;
}

QColor tone(const QColor &c, State s)
{
    switch (s) {
    case State::Hover: {
        // Scale up rather than wash towards white, so lacquer stays red and gold stays gold.
        auto up = [](int v, int lift) { return std::min(255, v * 132 / 100 + lift); };
        // Crimson (96, 26, 16) becomes (140, 44, 27). The lift, largest in red, also brightens
        // black, which scaling alone would leave unchanged.
        return QColor(up(c.red(), 14), up(c.green(), 10), up(c.blue(), 6), c.alpha());
    }
    case State::Press:
        return QColor(c.red() * 72 / 100, c.green() * 72 / 100, c.blue() * 72 / 100, c.alpha());
    case State::Normal:
        break;
    }
    return c;
}

static QFont makeFont(const char *family, int px, bool bold)
{
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(px);
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    f.setStyleStrategy(QFont::PreferAntialias);
    f.setHintingPreference(QFont::PreferVerticalHinting);
    const QFontInfo info(f);
    // Qt substitutes another font without failing, so the family actually matched is checked.
    // Comparing 13 characters ends within "CJK", so other regional variants of the same family
    // pass. The warning prints once per run for both families together, and drawing continues with
    // the substitute.
    if (!info.family().startsWith(QLatin1String(family).left(13))) {
        static bool warned = false;
        if (!warned) {
            std::fprintf(stderr, "warning: font %s not found, got %s\n", family, qPrintable(info.family()));
            warned = true;
        }
    }
    return f;
}

QFont serifFont(int px, bool bold)
{
    return makeFont("Noto Serif CJK SC", px, bold);
}

QFont sansFont(int px, bool bold)
{
    return makeFont("Noto Sans CJK SC", px, bold);
}

QPainterPath textPath(const QString &text, const QFont &font)
{
    QPainterPath path;
    path.addText(0, 0, font, text);
    return path;
}

QPainterPath centredAt(const QPainterPath &p, QPointF c)
{
    return p.translated(c - p.boundingRect().center());
}

QPainterPath innerBand(const QPainterPath &shape, qreal width)
{
    // A stroke straddles the outline, half inside and half outside. Doubling the width and cutting
    // with the shape leaves a strip of the requested width inside: width 3 strokes at 6.
    QPainterPathStroker stroker;
    stroker.setWidth(width * 2);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(shape).intersected(shape);
}

static QPointF inkOrigin(const QString &text, const QFont &font, QPointF anchor, bool rightAligned)
{
    // Centre on the glyphs' ink, not the font's line box: CJK fonts carry tall ascent/descent.
    const QRectF ink = textPath(text, font).boundingRect();
    // The ink box is measured from a baseline origin at (0, 0), so subtracting it from the anchor
    // yields the origin drawText expects. Ink from y = -14 to 2 has its centre at -6, so an anchor
    // at 20 puts the baseline at 26. Rounding then keeps the origin on whole logical pixels.
    const qreal x = rightAligned ? anchor.x() - ink.right() : anchor.x() - ink.center().x();
    const qreal y = anchor.y() - ink.center().y();
    return QPointF(std::round(x), std::round(y));
}

void drawTextCentred(QPainter &p, const QString &text, const QFont &font, QPointF centre, const QColor &color)
{
    p.setFont(font);
    p.setPen(color);
    p.drawText(inkOrigin(text, font, centre, false), text);
}

void drawTextRightAligned(QPainter &p, const QString &text, const QFont &font, QPointF rightMid, const QColor &color)
{
    p.setFont(font);
    p.setPen(color);
    p.drawText(inkOrigin(text, font, rightMid, true), text);
}

void paintGold(QPainter &p, const QPainterPath &glyphs, State s, qreal rim, bool bright)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF b = glyphs.boundingRect();
    // The rim must come first: its pen is twice the rim's width, and the fill painted later covers
    // the inner half.
    if (rim > 0) {
        p.setPen(QPen(alpha(QColor(24, 13, 5), 235), rim * 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(glyphs);
    }
    // The gradient spans the bounding box of the whole path, so letters passed together share one
    // sheen. The darker stop at 0.52, between two equal gold stops, makes a band across the
    // middle.
    QLinearGradient g(b.topLeft(), b.bottomLeft());
    const QColor top = bright ? QColor(255, 250, 228) : pal::goldHi;
    g.setColorAt(0.0, tone(top, s));
    g.setColorAt(0.42, tone(pal::gold, s));
    g.setColorAt(0.52, tone(mix(pal::goldLo, pal::gold, 0.35), s));
    g.setColorAt(0.60, tone(pal::gold, s));
    g.setColorAt(1.0, tone(mix(pal::goldLo, pal::gold, 0.2), s));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(glyphs);

    // Light catches the upper edges of each stroke, the lower edges fall into shade.
    const qreal d = std::max<qreal>(0.8, b.height() / 40.0);
    p.setBrush(alpha(tone(QColor(255, 252, 236), s), 170));
    // Removing a copy shifted down by d leaves slivers along upper edges; the upward shift below
    // does the same for lower edges. A box 80 high gives d = 2, and heights under 32 use the 0.8
    // minimum.
    p.drawPath(glyphs.subtracted(glyphs.translated(0, d)));
    p.setBrush(alpha(QColor(70, 40, 12), 140));
    p.drawPath(glyphs.subtracted(glyphs.translated(0, -d)));
    p.restore();
}

// Blurs in place, rows first and then columns, with a running sum so the cost per pixel does not
// grow with r. Samples outside the image count as zero while the divisor stays 2r + 1, so values
// fade near the borders.
static void boxBlur(std::vector<float> &v, int w, int h, int r)
{
    std::vector<float> tmp(std::max(w, h));
    const float norm = 1.0f / float(2 * r + 1);
    for (int y = 0; y < h; ++y) {
        float *row = &v[size_t(y) * w];
        float sum = 0;
        for (int x = -r; x <= r; ++x)
            sum += (x >= 0 && x < w) ? row[x] : 0.0f;
        for (int x = 0; x < w; ++x) {
            // Results wait in tmp because the window still has to subtract original values behind
            // x. With r = 2, moving from x = 5 to 6 adds row[8] and drops row[3].
            tmp[x] = sum * norm;
            const int add = x + r + 1, sub = x - r;
            sum += (add < w ? row[add] : 0.0f) - (sub >= 0 ? row[sub] : 0.0f);
        }
        std::copy(tmp.begin(), tmp.begin() + w, row);
    }
    for (int x = 0; x < w; ++x) {
        float sum = 0;
        for (int y = -r; y <= r; ++y)
            sum += (y >= 0 && y < h) ? v[size_t(y) * w + x] : 0.0f;
        for (int y = 0; y < h; ++y) {
            tmp[y] = sum * norm;
            const int add = y + r + 1, sub = y - r;
            sum += (add < h ? v[size_t(add) * w + x] : 0.0f) - (sub >= 0 ? v[size_t(sub) * w + x] : 0.0f);
        }
        for (int y = 0; y < h; ++y)
            v[size_t(y) * w + x] = tmp[y];
    }
}

QImage blurredAlpha(const QImage &src, int radius, const QColor &color)
{
    const QImage in = src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = in.width(), h = in.height();
    std::vector<float> a(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(in.constScanLine(y));
        for (int x = 0; x < w; ++x)
            a[size_t(y) * w + x] = qAlpha(row[x]) / 255.0f;
    }
    // Three box passes approximate a gaussian closely enough for a shadow.
    const int r = std::max(1, qRound(radius * in.devicePixelRatio()) / 2);
    // Each pass uses half the radius in device pixels: radius 8 gives r = 4 at 1x and r = 8 at 2x,
    // the same logical spread. The result keeps the source's size, so blur reaching past the
    // border is cut off; leave a margin around the drawing.
    for (int i = 0; i < 3; ++i)
        boxBlur(a, w, h, r);
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(in.devicePixelRatio());
    for (int y = 0; y < h; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int al = std::clamp(int(a[size_t(y) * w + x] * color.alpha() + 0.5f), 0, 255);
            // The format is premultiplied, so each channel is scaled by the final alpha.
            row[x] = qRgba(color.red() * al / 255, color.green() * al / 255, color.blue() * al / 255, al);
        }
    }
    return out;
}

void addShadowBehind(QImage &img, QPoint offset, int radius, qreal opacity, const QColor &color)
{
    // The shadow is finished before a painter opens on the same image. DestinationOver then puts
    // it beneath the existing pixels, so it shows only where they are not fully opaque.
    const QImage shadow = blurredAlpha(img, radius, color);
    QPainter p(&img);
    p.setCompositionMode(QPainter::CompositionMode_DestinationOver);
    p.setOpacity(opacity);
    p.drawImage(offset, shadow);
}

void brush(QImage &img, std::uint32_t seed, qreal strength, bool streaks)
{
    Rng rng(seed);
    const int w = img.width(), h = img.height();
    std::vector<float> n(w), s(w);
    for (int y = 0; y < h; ++y) {
        // Every row draws w + 1 numbers, whatever the mode or the pixels' alpha, so the pattern
        // does not shift when the drawing changes.
        const float rowBias = float(rng.uniform() - 0.5) * 0.6f;
        for (int x = 0; x < w; ++x)
            n[x] = float(rng.uniform() - 0.5);
        if (streaks) {
            // A short running mean along x turns grain into brushed lines, as long at every scale.
            float sum = 0;
            const int r = qRound(5 * img.devicePixelRatio());
            // A longer mean is smoother: the same grain contrast at every scale.
            const float gain = 2.2f * std::sqrt(float(img.devicePixelRatio()));
            // Preloads samples 0 to r - 1; the loop below adds n[x + r] before using the sum. With
            // r = 5, x = 10 adds n[15] and drops n[4], leaving the 11 samples from 5 to 15.
            for (int x = 0; x < std::min(w, r); ++x)
                sum += n[x];
            for (int x = 0; x < w; ++x) {
                if (x + r < w)
                    sum += n[x + r];
                if (x - r - 1 >= 0)
                    sum -= n[x - r - 1];
                s[x] = sum / float(2 * r + 1) * gain + rowBias;
            }
        } else {
            s = n;
        }
        QRgb *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int a = qAlpha(row[x]);
            if (!a)
                continue;
            const float f = 1.0f + float(strength) * s[x] * 2.0f;
            // Premultiplied colour may not exceed alpha, hence the upper limit a instead of 255.
            auto ch = [&](int c) { return std::clamp(int(c * f + 0.5f), 0, a); };
            row[x] = qRgba(ch(qRed(row[x])), ch(qGreen(row[x])), ch(qBlue(row[x])), a);
        }
    }
}

QPainterPath taperedStroke(const std::vector<QPointF> &pts, qreal w0, qreal w1, bool roundEnds)
{
    QPainterPath out;
    const size_t n = pts.size();
    if (n < 2)
        return out;
    std::vector<QPointF> left(n), right(n);
    for (size_t i = 0; i < n; ++i) {
        // The direction at a point runs from its previous to its next neighbour; the end points
        // use their single neighbour. If the two coincide, a fixed direction avoids dividing by
        // zero.
        const QPointF a = pts[i == 0 ? 0 : i - 1], b = pts[i + 1 < n ? i + 1 : n - 1];
        QPointF d = b - a;
        const qreal len = std::hypot(d.x(), d.y());
        d = len > 0 ? d / len : QPointF(1, 0);
        const QPointF normal(-d.y(), d.x());
        // Half the width, interpolated by index and not by distance: from 10 to 2 over five
        // points, the middle one gets 3. Evenly spaced points therefore taper evenly.
        const qreal w = (w0 + (w1 - w0) * qreal(i) / qreal(n - 1)) / 2;
        left[i] = pts[i] + normal * w;
        right[i] = pts[i] - normal * w;
    }
    QPolygonF poly;
    for (size_t i = 0; i < n; ++i)
        poly << left[i];
    for (size_t i = n; i-- > 0;)
        poly << right[i];
    poly << left[0];
    out.addPolygon(poly);
    // With the default odd-even rule, places where the ribbon overlaps itself could become holes.
    out.setFillRule(Qt::WindingFill);
    if (roundEnds) {
        QPainterPath caps;
        caps.addEllipse(pts.front(), w0 / 2, w0 / 2);
        caps.addEllipse(pts.back(), w1 / 2, w1 / 2);
        out = out.united(caps);
    }
    return out;
}

std::vector<QPointF> samplePath(const QPainterPath &path, int count)
{
    // Both ends are included: count 5 samples at 0, 0.25, 0.5, 0.75 and 1. count must be at least
    // 2, since the step divides by count - 1.
    std::vector<QPointF> pts;
    pts.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        pts.push_back(path.pointAtPercent(qreal(i) / qreal(count - 1)));
    return pts;
}

void scaleColour(QImage &img, qreal factor, int lift)
{
    for (int y = 0; y < img.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int a = qAlpha(row[x]);
            if (!a)
                continue;
            // The lift is weighted by alpha to match premultiplied colour: lift 20 adds 20 to an
            // opaque pixel but about 10 at alpha 128.
            auto ch = [&](int c) { return std::clamp(int(c * factor + lift * a / 255.0 + 0.5), 0, a); };
            row[x] = qRgba(ch(qRed(row[x])), ch(qGreen(row[x])), ch(qBlue(row[x])), a);
        }
    }
}

} // namespace art
