// Copying the picture: the clipboard offers the shown DIB itself, and keeps
// it alive after the window has let go of it.
#pragma once

#include "memory/memory.h"

// The picture shown, as it is shown, to the clipboard.
void copy_picture();

// Whether the clipboard still offers `dib`, which must then stay.
bool picture_on_clipboard(GlobalHandle dib);
