#pragma once

#include <QImage>

class QWindow;

// The desktop's background picture under a window, as the desktop publishes it for windows that show it
// through themselves (the root window's _XROOTPMAP_ID on X11): opaque, one pixel for each of the window's
// device pixels. A null image where no background is published, the window has no native window yet, or
// the platform has no such thing.
QImage RootBackgroundUnder(QWindow *window);
