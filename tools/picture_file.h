// The converter's output files: a Windows BMP file (the 14-byte file header
// followed by the packed DIB) or an 8-bit indexed PNG file of the same
// colour table and indices.
#pragma once

#include <cstdint>

#include "memory/memory.h"

enum PictureFormat : uint8_t {
    PICTURE_BMP,
    PICTURE_PNG,
};

// Writes the file header and the whole DIB to `fd`; 0, or -1 with errno set.
int write_bmp(int fd, GlobalHandle dib);

// Writes the file of `dib` in `format` to `fd`; 0, or -1 with errno set
// (ENOMEM when the PNG encoder runs out of memory).
int write_picture(int fd, GlobalHandle dib, PictureFormat format);
