#pragma once

// What OpenGL the display offers the program, found without loading OpenGL itself (loading Mesa's
// software rasteriser, with its compiler, takes longer than showing a window).
enum class DisplayOpenGL {
    Unknown, // not on X11, or no display yet
    Software, // no GPU reachable: OpenGL would run on the processor
    Hardware, // a GPU driver serves the display
};

// Asks the X server named by DISPLAY; call it before the application object, when the program will run on
// the xcb platform.
DisplayOpenGL ProbeDisplayOpenGL();
