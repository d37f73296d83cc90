#pragma once

#include <QByteArray>

// How the pages' pictures reach the screen. With a GPU, the engine's frames are composed with OpenGL.
// Without one, OpenGL would run on the processor (Mesa's llvmpipe: a virtual machine, Xvfb): loading it
// alone takes longer than showing the launcher, every flush of a window would go through it, and the
// engine, like Chromium, keeps the GPU off for its pages anyway. Then the frames are composed in software
// and the windows stay on the plain raster path, with no OpenGL in the program at all.

// Decides before the application object is made, for the platform Qt is asked for (empty: Qt's own
// choice); a choice of the user's (QT_QUICK_BACKEND, QSG_RHI_BACKEND, QT_XCB_GL_INTEGRATION) is kept.
void ChooseRenderPath(const QByteArray &platform);
// Call once the application object is made: programs started from here get the environment as it was.
void RenderPathChosen();

// True when ChooseRenderPath chose software composition.
bool SoftwareCompositing();
