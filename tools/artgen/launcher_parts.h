#pragma once

// The launcher picture's pieces, each drawn in a file of its own, and what they share.

#include "art.h"

#include <QImage>
#include <QPainterPath>

namespace art::launcher {

// Launcher window layout; the buttons and the web page are placed by the launcher itself at these spots.
inline constexpr int kWidth = 1024;
inline constexpr int kHeight = 793;
inline const QRectF kBody(295.5, 163.5, 716, 537); // bronze frame, outer edge
inline const QRect kStrip(315, 181, 671, 48); // button strip, rows 181..228
inline const QRect kPage(315, 231, 672, 449); // web page, must stay pure black
inline const QRectF kOpening(315, 181, 671, 498); // strip plus page, inside the gold lip
inline const QPointF kCloseCentre(1007, 177); // 24x24 close button at 995,165
inline const QPointF kMinCentre(987.5, 193.5); // 21x21 minimise button at 977,183
inline constexpr int kTileW = 123;
inline constexpr int kTileH = 47;
inline constexpr int kBbsX = 859;

QColor stripColour(int y);
// Row by row, so the opaque buttons reproduce the strip exactly wherever they are placed.
void paintStrip(QPainter &p, const QRect &area, int originY);

QPainterPath roundRect(const QRectF &r, qreal radius);
QPainterPath rectPath(const QRectF &r);
QPainterPath circle(QPointF c, qreal r);
QPainterPath chamfered(const QRectF &r, qreal c);

// Scene behind the hero: night sky, moon, distant peaks, mist.
void paintScene(QImage &img);
// The hero: a wandering swordsman in a bamboo hat, backlit by the moon, his cape streaming left.
void paintHero(QImage &img);
// The bronze frame.
void paintFrame(QImage &img);

} // namespace art::launcher
