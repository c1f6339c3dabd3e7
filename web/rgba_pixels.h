// A canvas's pixels from a packed DIB: 4 bytes a pixel, red, green, blue and
// opaque alpha, rows top-down, as ImageData holds them.
#pragma once

#include <cstdint>

// Bytes of the RGBA pixels of the DIB behind `header`.
uint64_t rgba_size(const uint8_t* header);

// The DIB's bottom-up rows of colour-table indices, looked up in its table,
// into `rgba` (rgba_size bytes).
void dib_to_rgba(uint8_t* header, uint8_t* rgba);
