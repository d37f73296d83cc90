#include "launcher_parts.h"

#include <QPainter>
#include <cmath>

namespace art::launcher {

QColor stripColour(int y)
{
    if (y <= kStrip.top())
        return QColor(96, 72, 44); // light catching the strip's upper edge
    const qreal t = std::pow(qreal(y - kStrip.top() - 1) / (kStrip.height() - 2), 0.85);
    return mix(QColor(54, 37, 21), QColor(19, 12, 7), std::clamp<qreal>(t, 0, 1));
}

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

} // namespace art::launcher
