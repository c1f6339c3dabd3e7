// Small JPEG streams for the viewer's tests: every 8 x 8 block flat, its
// level changing from block to block, so that misplaced rows or columns
// show.
#pragma once

#include <cstdint>

#include "support/jpeg_builder.h"

// One component, or three without subsampling.
Bytes blocky_jpeg(uint16_t width, uint16_t height, bool colour);
