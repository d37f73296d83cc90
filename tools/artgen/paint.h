#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <vector>

class QPainter;

namespace art {

enum class State { Normal, Hover, Press };

// One palette for every picture so the launcher, the game bar and the dialogs read as one product.
namespace pal {
inline const QColor border(128, 97, 66); // the game window's own border colour
inline const QColor bronzeHi(190, 152, 102);
inline const QColor bronze(128, 97, 66);
inline const QColor bronzeLo(72, 51, 30);
inline const QColor goldHi(255, 238, 186);
inline const QColor gold(226, 186, 110);
inline const QColor goldLo(146, 104, 46);
inline const QColor lacquerHi(52, 35, 20);
inline const QColor lacquer(30, 20, 11);
inline const QColor ink(14, 9, 5);
inline const QColor crimsonHi(150, 48, 30);
inline const QColor crimson(96, 26, 16);
inline const QColor crimsonLo(52, 13, 8);
inline const QColor ivory(240, 226, 196);
inline const QColor parchment(196, 178, 142);
} // namespace pal

// Small fixed-seed generator: the pictures must come out byte-identical on every run.
class Rng
{
public:
    explicit Rng(std::uint32_t seed)
        : m_state(seed ? seed : 1u)
    {
    }
    std::uint32_t next();
    double uniform(); // [0, 1)

private:
    std::uint32_t m_state;
};

// Every picture is drawn in logical pixels; the canvas holds `scale` device pixels per logical one, so the same
// drawing gives the 1x picture and its @2x twin for HiDPI screens.
void setScale(int scale);
int scale();
QImage canvas(int w, int h);
// Writes name.png, or name@2x.png for a picture drawn at scale 2.
bool save(const QImage &img, const QString &dir, const QString &name, bool opaque);

QColor mix(const QColor &a, const QColor &b, qreal t);
QColor alpha(QColor c, int a);
QColor tone(const QColor &c, State s);

QFont serifFont(int px, bool bold = true);
QFont sansFont(int px, bool bold = false);

// Glyph outline with the baseline at y = 0 and the pen starting at x = 0.
QPainterPath textPath(const QString &text, const QFont &font);
// Moves a path so the middle of its ink box lands on c.
QPainterPath centredAt(const QPainterPath &p, QPointF c);
// The strip of a shape within `width` of its edge, for bevels and rims.
QPainterPath innerBand(const QPainterPath &shape, qreal width);

// Small text looks crisper through the hinted glyph cache than as a filled outline.
void drawTextCentred(QPainter &p, const QString &text, const QFont &font, QPointF centre, const QColor &color);
void drawTextRightAligned(QPainter &p, const QString &text, const QFont &font, QPointF rightMid, const QColor &color);

// Raised gold (lettering or ornament): dark rim, metallic fill, a hairline of light on top.
void paintGold(QPainter &p, const QPainterPath &glyphs, State s, qreal rim = 2.0, bool bright = false);

// A black (or tinted) blurred copy of src's alpha, for shadows and glows; radius in logical pixels.
QImage blurredAlpha(const QImage &src, int radius, const QColor &color);
void addShadowBehind(QImage &img, QPoint offset, int radius, qreal opacity, const QColor &color = Qt::black);
// Multiplies colour by fine streaky noise, leaving alpha alone, so flat fills read as cast metal.
void brush(QImage &img, std::uint32_t seed, qreal strength, bool streaks = true);
// A filled outline along a polyline whose width runs from w0 to w1: brush strokes, ribbons, scrolls.
QPainterPath taperedStroke(const std::vector<QPointF> &pts, qreal w0, qreal w1, bool roundEnds = true);
std::vector<QPointF> samplePath(const QPainterPath &path, int count);
// Every pixel's colour scaled, alpha untouched.
void scaleColour(QImage &img, qreal factor, int lift = 0);

} // namespace art
