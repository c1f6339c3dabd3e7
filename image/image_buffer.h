// The image layer: the packed DIB (40-byte header, 256-entry colour table,
// bottom-up rows of 8-bit indices), its header fields (image/dib_header.h),
// the two colour tables (image/colour_tables.h) and the file header that makes
// a DIB a BMP file, over the memory services' global blocks.
#pragma once

#include <cstdint>

#include "image/dib_header.h"
#include "memory/memory.h"

// The DIBs made here: 8 bits per pixel, a full table of 256 RGBQUADs.
constexpr int DIB_BIT_COUNT = 8;
constexpr int DIB_COLOURS = 256;
constexpr uint32_t DIB_BITS_OFFSET = DIB_HEADER_SIZE + DIB_COLOURS * 4;

// Bytes per row of such a DIB: `width` rounded up to a multiple of 4 (widths
// up to 2^32 - 4).
uint32_t dib_row_stride(uint32_t width);
// A block for a width x height DIB with its header written and the colour
// table and bits unset; nullptr when it cannot be allocated or the size is
// negative or beyond what biSizeImage can hold.
GlobalHandle create_dib(int32_t width, int32_t height);
uint16_t dib_colour_count(const uint8_t* header);
uint32_t dib_colour_table_size(const uint8_t* header);
// Byte x of row y (row 0 at the bottom) of the bits behind a locked header.
uint8_t* dib_pixel_pointer(uint8_t* header, int32_t x, int32_t y);
uint8_t* lock_dib_pixels(GlobalHandle handle, int32_t x, int32_t y);
void unlock_dib(GlobalHandle handle);

// A BMP file is a packed DIB behind this 14-byte file header: "BM", the file
// size, two reserved words and the offset of the bits from the file's start.
constexpr uint32_t BMP_FILE_HEADER_SIZE = 14;
// The file header for a packed DIB of `dib_size` bytes whose bits lie
// `bits_offset` bytes into it; the whole file must stay below 4 GB.
void bmp_file_header(uint32_t dib_size, uint32_t bits_offset, uint8_t* header);
