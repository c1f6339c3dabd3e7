// A packed DIB as an 8-bit indexed PNG file: its colour table as the
// palette, its indices as the pixels, top row first. The converter writes
// it, and the clipboard offers it, so that both carry the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// Takes each piece of the file in turn; false stops the writing.
using PngSink = bool (*)(void* context, const uint8_t* bytes, size_t size);

// Encodes the 8-bit DIB behind `header` through `sink`. 0, or -1 when the
// DIB is not 8-bit or is empty, memory runs out or the sink refuses a piece.
int write_png(const uint8_t* header, PngSink sink, void* context);
