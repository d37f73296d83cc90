#include "RootBackground.h"
#include "X11Connection.h"

#include <QPainter>
#include <QWindow>
#include <memory>

namespace {

template<typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The pixmap the desktop set as the root's background, or none.
xcb_pixmap_t PublishedPixmap(xcb_connection_t *connection, xcb_window_t root)
{
    const xcb_atom_t atom = InternAtom(connection, "_XROOTPMAP_ID", true);
    if (atom == XCB_ATOM_NONE)
        return XCB_NONE;
    Reply<xcb_get_property_reply_t> property(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, root, atom, XCB_ATOM_PIXMAP, 0, 1), nullptr),
        &std::free);
    if (!property || property->format != 32 || xcb_get_property_value_length(property.get()) != 4)
        return XCB_NONE;
    return *static_cast<xcb_pixmap_t *>(xcb_get_property_value(property.get()));
}

// The whole pixmap as an opaque image; null unless it is a 24- or 32-bit one (what every desktop sets).
QImage PixmapImage(xcb_connection_t *connection, xcb_pixmap_t pixmap)
{
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, pixmap), nullptr), &std::free);
    if (!geometry || (geometry->depth != 24 && geometry->depth != 32))
        return QImage();
    Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(connection,
                                                           xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap,
                                                                         0, 0, geometry->width, geometry->height, ~0u),
                                                           nullptr),
                                       &std::free);
    const qsizetype bytes = qsizetype(geometry->width) * geometry->height * 4;
    if (!image || xcb_get_image_data_length(image.get()) < bytes)
        return QImage();
    // 32 bits a pixel, blue first: the layout of RGB32 on the little-endian machines this runs on.
    return QImage(xcb_get_image_data(image.get()), geometry->width, geometry->height, geometry->width * 4,
                  QImage::Format_RGB32)
        .copy();
}

} // namespace

QImage RootBackgroundUnder(QWindow *window)
{
    xcb_connection_t *connection = QtXcbConnection();
    if (!connection || !window || !window->handle())
        return QImage();
    const auto id = static_cast<xcb_window_t>(window->winId());
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr), &std::free);
    if (!geometry)
        return QImage();
    Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, id, geometry->root, 0, 0),
                                        nullptr),
        &std::free);
    const xcb_pixmap_t pixmap = PublishedPixmap(connection, geometry->root);
    if (!origin || pixmap == XCB_NONE)
        return QImage();
    // Read once for each picture the desktop publishes, not at every move of the window: a new picture
    // comes as a new pixmap.
    static xcb_pixmap_t lastPixmap = XCB_NONE;
    static QImage whole;
    if (pixmap != lastPixmap) {
        whole = PixmapImage(connection, pixmap);
        lastPixmap = pixmap;
    }
    if (whole.isNull())
        return QImage();
    // The X server tiles a background smaller than the screen from the root's origin.
    QImage under(geometry->width, geometry->height, QImage::Format_RGB32);
    QPainter painter(&under);
    painter.drawTiledPixmap(under.rect(), QPixmap::fromImage(whole), QPoint(origin->dst_x, origin->dst_y));
    return under;
}
