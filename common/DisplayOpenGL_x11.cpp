#include "DisplayOpenGL.h"

#include <QDir>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace {

bool HasExtension(xcb_connection_t *connection, const char *name)
{
    const auto cookie = xcb_query_extension(connection, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_query_extension_reply_t *reply = xcb_query_extension_reply(connection, cookie, nullptr);
    const bool present = reply && reply->present;
    std::free(reply);
    return present;
}

} // namespace

DisplayOpenGL ProbeDisplayOpenGL()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return DisplayOpenGL::Unknown;
    if (qEnvironmentVariable("LIBGL_ALWAYS_SOFTWARE") == QLatin1String("1"))
        return DisplayOpenGL::Software;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (!connection || xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return DisplayOpenGL::Unknown;
    }
    // NVIDIA's own driver brings its GLX; Mesa's drivers reach the GPU through DRI, which an X server may
    // offer without a GPU behind it (Xorg's dummy driver): then the machine has no GPU device either.
    const bool nvidia = HasExtension(connection, "NV-GLX");
    const bool dri = HasExtension(connection, "DRI3") || HasExtension(connection, "DRI2");
    xcb_disconnect(connection);
    if (nvidia)
        return DisplayOpenGL::Hardware;
    const bool gpuDevice = !QDir(QStringLiteral("/dev/dri")).entryList(QDir::System).isEmpty();
    return dri && gpuDevice ? DisplayOpenGL::Hardware : DisplayOpenGL::Software;
}
