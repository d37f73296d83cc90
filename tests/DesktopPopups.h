#pragma once

// The windows on the desktop as the X server has them, in device pixels: those a program opens over it on its
// own, around the window manager (override-redirect: a page's <select> list, an input method's candidates),
// and those the window manager manages.

#include "X11Connection.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <algorithm>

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

inline QString DescribePopups(const QList<TDesktopPopup> &popups)
{
    QStringList all;
    for (const TDesktopPopup &popup : popups)
        all << popup.Describe();
    return all.isEmpty() ? QStringLiteral("none") : all.join(QStringLiteral("; "));
}

// What the X server tells of one window: where it is on the root, its pid and class.
inline TDesktopPopup DesktopWindow(xcb_connection_t *x, xcb_window_t root, xcb_window_t window)
{
    TDesktopPopup seen;
    seen.Window = window;
    XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr));
    XcbReply<xcb_translate_coordinates_reply_t> at(
        xcb_translate_coordinates_reply(x, xcb_translate_coordinates(x, window, root, 0, 0), nullptr));
    if (geometry && at)
        seen.Geometry = QRect(at->dst_x, at->dst_y, geometry->width, geometry->height);
    const xcb_atom_t pidAtom = InternAtom(x, "_NET_WM_PID");
    XcbReply<xcb_get_property_reply_t> pid(
        xcb_get_property_reply(x, xcb_get_property(x, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (pid && pid->format == 32 && xcb_get_property_value_length(pid.get()) >= 4)
        seen.Pid = *static_cast<const quint32 *>(xcb_get_property_value(pid.get()));
    XcbReply<xcb_get_property_reply_t> wmClass(
        xcb_get_property_reply(x, xcb_get_property(x, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr));
    if (wmClass) {
        const QList<QByteArray> parts = QByteArray(static_cast<const char *>(xcb_get_property_value(wmClass.get())),
                                                   xcb_get_property_value_length(wmClass.get()))
                                            .split('\0');
        seen.Class = parts.value(1);
    }
    return seen;
}

// Every override-redirect window shown on the root now.
inline QList<TDesktopPopup> DesktopPopups()
{
    QList<TDesktopPopup> popups;
    xcb_connection_t *x = QtXcbConnection();
    if (!x)
        return popups;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr));
    if (!tree)
        return popups;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, children[i]), nullptr));
        if (attributes && attributes->override_redirect && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            popups << DesktopWindow(x, root, children[i]);
    }
    return popups;
}

// The windows the window manager manages now, as a player's taskbar lists them: the root's
// _NET_CLIENT_LIST, in the order the window manager gives.
inline QList<TDesktopPopup> DesktopClients()
{
    QList<TDesktopPopup> clients;
    xcb_connection_t *x = QtXcbConnection();
    if (!x)
        return clients;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    XcbReply<xcb_get_property_reply_t> list(xcb_get_property_reply(
        x, xcb_get_property(x, 0, root, InternAtom(x, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 4096), nullptr));
    if (!list || list->format != 32)
        return clients;
    const auto *windows = static_cast<const xcb_window_t *>(xcb_get_property_value(list.get()));
    for (int i = 0; i < xcb_get_property_value_length(list.get()) / 4; ++i)
        clients << DesktopWindow(x, root, windows[i]);
    return clients;
}

// The managed windows of other programs (the browser's, say) in `now` that `before` did not have, told;
// "none" when there are none.
inline QString NewDesktopClients(const QList<TDesktopPopup> &before, const QList<TDesktopPopup> &now)
{
    QList<TDesktopPopup> added;
    for (const TDesktopPopup &client : now) {
        if (client.Pid != quint32(QCoreApplication::applicationPid())
            && std::none_of(before.cbegin(), before.cend(),
                            [&](const TDesktopPopup &old) { return old.Window == client.Window; }))
            added << client;
    }
    return DescribePopups(added);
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

// The window a host of ours holds (a browser's page window) where it shows: mapped at the host's top left,
// not kept aside; "" when it is, else where it is.
inline QString HeldWindowPlace(quintptr host)
{
    xcb_connection_t *x = QtXcbConnection();
    if (!x)
        return QStringLiteral("no X connection");
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(x, xcb_query_tree(x, xcb_window_t(host)), nullptr));
    if (!tree || xcb_query_tree_children_length(tree.get()) == 0)
        return QStringLiteral("no window held");
    const xcb_window_t held = xcb_query_tree_children(tree.get())[xcb_query_tree_children_length(tree.get()) - 1];
    XcbReply<xcb_get_geometry_reply_t> at(xcb_get_geometry_reply(x, xcb_get_geometry(x, held), nullptr));
    XcbReply<xcb_get_window_attributes_reply_t> state(
        xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, held), nullptr));
    if (at && state && at->x == 0 && at->y == 0 && state->map_state == XCB_MAP_STATE_VIEWABLE)
        return QString();
    return at && state ? QStringLiteral("held at %1,%2, map state %3").arg(at->x).arg(at->y).arg(state->map_state)
                       : QStringLiteral("held window gone");
}
