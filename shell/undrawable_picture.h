// A picture that cannot be drawn for want of memory: the window lets go of
// it and says so, as it would of a decode that ran out of memory.
#pragma once

#include <cstdint>

#include "platform/window_services.h"

// Posted by a paint that could not draw the picture: the box must wait
// until the paint has ended.
constexpr uint32_t WM_PICTURE_NOT_DRAWN = WM_APP;

// From a paint: frees the picture, so that later paints draw none, and
// posts WM_PICTURE_NOT_DRAWN.
void drop_undrawable_picture();

// WM_PICTURE_NOT_DRAWN: the window of no picture, and the out-of-memory
// message naming the file, in a box and on standard error.
void report_undrawable_picture();
