#pragma once

#include <QImage>
#include <QRgb>

// How the launcher's soft edge (anti-aliased outline, shadows) is shown where no compositor blends the
// window with what lies below: the X server shows every point inside the window's outline opaque.

// A point of the soft shadow alone: half transparent and dark. Without a compositor and without a known
// background it is left out of the outline; shown opaque, the shadow would be a black band.
inline bool ShadowOnly(QRgb premultiplied)
{
    const int alpha = qAlpha(premultiplied);
    const int brightest = qMax(qRed(premultiplied), qMax(qGreen(premultiplied), qBlue(premultiplied)));
    // Darker than 64 of 255 once the alpha is taken out.
    return alpha > 0 && alpha < 255 && brightest * 255 < 64 * alpha;
}

// A point so faint that a compositor would show next to nothing of it, and whose colour the picture barely
// holds (its premultiplied channels are 0 to 3 of 255, their own colour a guess: a red or olive speck).
// Shown opaque, it would be the most visible point of the edge.
inline bool TooFaint(QRgb premultiplied)
{
    return qAlpha(premultiplied) < 16;
}

// Left out of the outline where every point inside it is shown opaque in its own colour.
inline bool LeftOutWhenOpaque(QRgb premultiplied)
{
    return ShadowOnly(premultiplied) || TooFaint(premultiplied);
}

// The part `area` of the picture, blended over the desktop's background picture under it: what a
// compositor would show over the bare desktop.
QImage OverBackground(const QImage &layer, const QImage &background, const QRect &area);

// The part `area` of the picture with every drawn point opaque in its own colour (not its premultiplied,
// darkened one).
QImage OpaqueEdges(const QImage &layer, const QRect &area);
