#pragma once

#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QString>

// Every picture of the skin comes in two resolutions: name.png and its twin name@2x.png with twice the
// pixels, for screens with more than one device pixel per logical pixel.

// The twin of `path` for a screen of device pixel ratio `ratio` (the @2x one above 1), when it exists.
QString ArtPath(const QString &path, qreal ratio);
// The picture for the screens there are: the @2x twin, its device pixel ratio 2, when any screen has
// a ratio above 1.
QPixmap ArtPixmap(const QString &path);
// `picture` drawn afresh for a device of `ratio`: the same logical size in that many device pixels
// each, so that it is painted pixel for pixel. Smoothly resampled when its own ratio differs.
QPixmap ResampledFor(const QPixmap &picture, qreal ratio);
// The device pixels a logical rectangle touches on a device of `ratio`.
QRect DeviceRect(const QRect &logical, qreal ratio);
