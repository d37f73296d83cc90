/*
 * Sets a window's bounding shape through the X Shape extension. SetDeviceShape asks
 * DeviceShapesAvailable first, then sends either the region's rectangles or a request to drop the
 * shape, and flushes so that the change does not wait in the buffer.
 */
#include "WindowShape.h"
#include "X11Connection.h"

#include <QList>
#include <QRegion>
#include <QWindow>
#include <xcb/shape.h>

bool DeviceShapesAvailable()
{
    xcb_connection_t *connection = QtXcbConnection();
    if (!connection)
        return false;
    const xcb_query_extension_reply_t *shape = xcb_get_extension_data(connection, &xcb_shape_id);
    return shape && shape->present;
}

bool SetDeviceShape(QWindow *window, const QRegion &devicePixels)
{
    xcb_connection_t *connection = QtXcbConnection();
    // The handle is tested before winId(), which would create a missing native window.
    if (!window || !window->handle() || !DeviceShapesAvailable())
        return false;
    const auto id = static_cast<xcb_window_t>(window->winId());
    if (devicePixels.isEmpty()) {
        // No mask restores the full rectangle; an empty rectangle list would hide the window
        // altogether.
        xcb_shape_mask(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, id, 0, 0, XCB_NONE);
    } else {
        QList<xcb_rectangle_t> rects;
        rects.reserve(devicePixels.rectCount());
        for (const QRect &r : devicePixels)
            rects.append({int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()), uint16_t(r.height())});
        xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
                             uint32_t(rects.size()), rects.constData());
    }
    xcb_flush(connection);
    return true;
}
