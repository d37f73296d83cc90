#include "DisplayOpenGL.h"

DisplayOpenGL ProbeDisplayOpenGL()
{
    return DisplayOpenGL::Unknown;
}
