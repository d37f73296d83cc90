#include "SoftEdge.h"

#include <QPainter>

QImage OverBackground(const QImage &layer, const QImage &background, const QRect &area)
{
    QImage part = background.copy(area).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&part);
    painter.drawImage(QPoint(), layer, area);
    return part;
}

QImage OpaqueEdges(const QImage &layer, const QRect &area)
{
    QImage part = layer.copy(area).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < part.height(); ++y) {
        auto *pixels = reinterpret_cast<QRgb *>(part.scanLine(y));
        for (int x = 0; x < part.width(); ++x) {
            if (qAlpha(pixels[x]) != 0)
                pixels[x] |= 0xff000000u;
        }
    }
    return part;
}
