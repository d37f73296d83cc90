#include "WindowHints.h"

// No portable way to keep a window out of the taskbar here.
void SkipTaskbar(QWindow *) { }

// Wayland and Windows always compose.
bool CompositorRunning()
{
    return true;
}
