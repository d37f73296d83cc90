#pragma once

// The windows a program opens over the desktop on its own, around the window manager (override-redirect):
// a page's <select> list, an input method's candidates. As the X server has them, in device pixels.

#include "X11Connection.h"

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

struct TDesktopPopup
{
    quint32 Window = 0;
    QRect Geometry; // on the root
    quint32 Pid = 0; // _NET_WM_PID, 0 without one
    QByteArray Class; // the class part of WM_CLASS

    QString Describe() const
    {
        return QStringLiteral("0x%1 %2 at %3,%4 %5x%6 pid %7")
            .arg(Window, 0, 16)
            .arg(QString::fromLatin1(Class))
            .arg(Geometry.x())
            .arg(Geometry.y())
            .arg(Geometry.width())
            .arg(Geometry.height())
            .arg(Pid);
    }
};

// Every override-redirect window shown on the root now.
inline QList<TDesktopPopup> DesktopPopups()
{
    QList<TDesktopPopup> popups;
    xcb_connection_t *x = QtXcbConnection();
    if (!x)
        return popups;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const xcb_atom_t pidAtom = InternAtom(x, "_NET_WM_PID");
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr));
    if (!tree)
        return popups;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const xcb_window_t window = children[i];
        XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, window), nullptr));
        if (!attributes || !attributes->override_redirect || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr));
        if (!geometry)
            continue;
        TDesktopPopup popup;
        popup.Window = window;
        popup.Geometry = QRect(geometry->x, geometry->y, geometry->width, geometry->height);
        XcbReply<xcb_get_property_reply_t> pid(
            xcb_get_property_reply(x, xcb_get_property(x, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        if (pid && pid->format == 32 && xcb_get_property_value_length(pid.get()) >= 4)
            popup.Pid = *static_cast<const quint32 *>(xcb_get_property_value(pid.get()));
        XcbReply<xcb_get_property_reply_t> wmClass(xcb_get_property_reply(
            x, xcb_get_property(x, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr));
        if (wmClass) {
            const QList<QByteArray> parts = QByteArray(static_cast<const char *>(xcb_get_property_value(wmClass.get())),
                                                       xcb_get_property_value_length(wmClass.get()))
                                                .split('\0');
            popup.Class = parts.value(1);
        }
        popups << popup;
    }
    return popups;
}

inline QString DescribePopups(const QList<TDesktopPopup> &popups)
{
    QStringList all;
    for (const TDesktopPopup &popup : popups)
        all << popup.Describe();
    return all.isEmpty() ? QStringLiteral("none") : all.join(QStringLiteral("; "));
}

// Where a window of ours is on the root, in device pixels, as the X server has it.
inline QPoint RootPosition(quintptr window)
{
    xcb_connection_t *x = QtXcbConnection();
    if (!x)
        return {};
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    XcbReply<xcb_translate_coordinates_reply_t> at(
        xcb_translate_coordinates_reply(x, xcb_translate_coordinates(x, xcb_window_t(window), root, 0, 0), nullptr));
    return at ? QPoint(at->dst_x, at->dst_y) : QPoint();
}
