/*
 * Answers every request with a null image, whichever window is passed.
 */
#include "RootBackground.h"

QImage RootBackgroundUnder(QWindow *)
{
    return QImage();
}
