#include "WindowShape.h"

// Elsewhere the window's mask in logical coordinates is the way.
bool SetDeviceShape(QWindow *, const QRegion &)
{
    return false;
}

bool DeviceShapesAvailable()
{
    return false;
}
