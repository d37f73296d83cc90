#pragma once

#include "paint.h"

class QPainter;

namespace art {

// The game's mark: a crescent moon behind an upright sword on a lacquered disc in a gold ring.
void paintEmblem(QPainter &p, QPointF centre, qreal radius, State s = State::Normal);

// A cloud-scroll curl in local space: a tail from the origin along +x that rolls up into a spiral.
QPainterPath scrollCurl(qreal tail, qreal radius, qreal turns, qreal w0, qreal w1);

// Two mirrored curls either side of a centre, the usual flourish flanking a medallion or a title.
QPainterPath flourishPair(QPointF centre, qreal gap, qreal tail, qreal radius, qreal width);

bool writeIcons(const QString &dir);
// The application icon in an icon theme tree under `dir`: hicolor/NxN[@2]/apps/zorvek.png.
bool writeThemeIcons(const QString &dir);
bool writeLauncher(const QString &dir);
bool writeGameBar(const QString &dir);
bool writeSetup(const QString &dir);

} // namespace art
