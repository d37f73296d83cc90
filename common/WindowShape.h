#pragma once

class QRegion;
class QWindow;

// Gives a window's outline to the window system in device pixels, where logical coordinates would be
// rounded to whole logical pixels (QWidget::setMask) and miss the artwork at fractional scales. The
// outline decides both what shows and where the pointer reaches the window; an empty region removes it.
// False where the platform offers no such way, or the window has no native window yet.
bool SetDeviceShape(QWindow *window, const QRegion &devicePixels);
// Whether this platform takes outlines in device pixels.
bool DeviceShapesAvailable();
