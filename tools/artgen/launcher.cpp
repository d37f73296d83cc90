#include "launcher_parts.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QTransform>
#include <cmath>
#include <cstdio>

namespace art {

using namespace launcher;

namespace {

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
