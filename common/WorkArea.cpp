#include "WorkArea.h"

#include <QGuiApplication>
#include <QHash>
#include <QScreen>

namespace {

// By screen name: what the window manager maximised to where it published no work area.
QHash<QString, QRect> &MaximisedGeometries()
{
    static QHash<QString, QRect> geometries;
    return geometries;
}

} // namespace

bool NoteMaximisedGeometry(const QScreen *screen, const QRect &geometry)
{
    if (!screen || !WindowManagerMaximises() || !DesktopWorkArea().isEmpty())
        return false;
    // Only one that lies on the screen: a window on its way elsewhere says nothing of this one.
    if (screen->geometry().contains(geometry) && !geometry.isEmpty())
        MaximisedGeometries().insert(screen->name(), geometry);
    return true;
}

QRect WorkAreaWithin(const QRect &screen, const QList<PanelStrut> &struts, const QSize &desktop)
{
    QRect area = screen;
    for (const PanelStrut &strut : struts) {
        if (strut.depth <= 0 || strut.spanEnd < strut.spanStart)
            continue;
        const bool vertical = strut.edge == PanelStrut::Left || strut.edge == PanelStrut::Right;
        const int spanEnd = qMin(strut.spanEnd, (vertical ? desktop.height() : desktop.width()) - 1);
        QRect kept;
        switch (strut.edge) {
        case PanelStrut::Left:
            kept = QRect(QPoint(0, strut.spanStart), QPoint(strut.depth - 1, spanEnd));
            break;
        case PanelStrut::Right:
            kept = QRect(QPoint(desktop.width() - strut.depth, strut.spanStart), QPoint(desktop.width() - 1, spanEnd));
            break;
        case PanelStrut::Top:
            kept = QRect(QPoint(strut.spanStart, 0), QPoint(spanEnd, strut.depth - 1));
            break;
        case PanelStrut::Bottom:
            kept
                = QRect(QPoint(strut.spanStart, desktop.height() - strut.depth), QPoint(spanEnd, desktop.height() - 1));
            break;
        }
        // Only a strip that lies on this screen takes from it.
        if (!kept.intersects(area))
            continue;
        switch (strut.edge) {
        case PanelStrut::Left:
            area.setLeft(qMax(area.left(), kept.right() + 1));
            break;
        case PanelStrut::Right:
            area.setRight(qMin(area.right(), kept.left() - 1));
            break;
        case PanelStrut::Top:
            area.setTop(qMax(area.top(), kept.bottom() + 1));
            break;
        case PanelStrut::Bottom:
            area.setBottom(qMin(area.bottom(), kept.top() - 1));
            break;
        }
    }
    // Panels that would leave nothing are not taken into account.
    return area.isValid() ? area : screen;
}

QRect WorkAreaOf(const QScreen *screen)
{
    if (!screen)
        return QRect();
    const auto maximised = MaximisedGeometries().constFind(screen->name());
    if (maximised != MaximisedGeometries().constEnd() && DesktopWorkArea().isEmpty())
        return *maximised;
    if (QGuiApplication::screens().size() < 2)
        return screen->availableGeometry();
    // Qt keeps a screen's top left in device pixels and scales its size.
    const QRect logical = screen->geometry();
    const qreal ratio = screen->devicePixelRatio();
    const QRect device(logical.topLeft(), (QSizeF(logical.size()) * ratio).toSize());
    const QList<PanelStrut> struts = DesktopStruts();
    QRect area;
    if (struts.isEmpty()) {
        // A desktop whose bar declares no strut (GNOME's top bar) has only the window manager's one work
        // area, which Qt ignores where there are several monitors.
        area = DesktopWorkArea() & device;
        if (area.isEmpty())
            return screen->availableGeometry();
    } else {
        QRect desktop;
        for (const QScreen *each : QGuiApplication::screens()) {
            const QRect g = each->geometry();
            desktop |= QRect(g.topLeft(), (QSizeF(g.size()) * each->devicePixelRatio()).toSize());
        }
        area = WorkAreaWithin(device, struts, QSize(desktop.right() + 1, desktop.bottom() + 1));
    }
    const QPointF offset = QPointF(area.topLeft() - device.topLeft()) / ratio;
    return QRect(logical.topLeft() + offset.toPoint(), (QSizeF(area.size()) / ratio).toSize());
}
