#pragma once

class QWindow;

// Keeps a top-level window out of the taskbar and the pager. Call it before each show of the window: the
// state is handed to the window manager as the window is mapped. Does nothing where the platform offers
// no way (then the window keeps its entry).
void SkipTaskbar(QWindow *window);

// True when a compositing manager blends windows with what lies below (always, where the platform has no
// other way). Without one, an X server shows a translucent window's points as if they were opaque.
bool CompositorRunning();
