#include "Artwork.h"

#include <QFile>
#include <QGuiApplication>
#include <QtMath>

QString ArtPath(const QString &path, qreal ratio)
{
    if (ratio <= 1.0)
        return path;
    QString twin = path;
    const qsizetype dot = twin.lastIndexOf(QLatin1Char('.'));
    twin.insert(dot < 0 ? twin.size() : dot, QStringLiteral("@2x"));
    return QFile::exists(twin) ? twin : path;
}

QPixmap ArtPixmap(const QString &path)
{
    // The highest ratio of all screens: a window may open on, or move to, any of them.
    const QString chosen = ArtPath(path, qGuiApp ? qGuiApp->devicePixelRatio() : 1.0);
    QPixmap picture(chosen);
    if (chosen != path)
        picture.setDevicePixelRatio(2.0);
    return picture;
}

QPixmap ResampledFor(const QPixmap &picture, qreal ratio)
{
    if (picture.isNull() || qFuzzyCompare(picture.devicePixelRatio(), ratio))
        return picture;
    const QSize device = (picture.deviceIndependentSize() * ratio).toSize();
    QPixmap out = picture.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    out.setDevicePixelRatio(ratio);
    return out;
}

QRect DeviceRect(const QRect &logical, qreal ratio)
{
    const QRectF r(logical);
    return QRectF(r.topLeft() * ratio, r.size() * ratio).toAlignedRect();
}
