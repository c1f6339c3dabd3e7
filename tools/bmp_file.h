// A Windows BMP file: the 14-byte file header followed by a packed DIB.
#pragma once

#include <cstdint>

#include "memory/memory.h"

constexpr uint32_t BMP_FILE_HEADER_SIZE = 14;

// The file header for a packed DIB of `dib_size` bytes with a 40-byte header
// and 256 colours: "BM", the file size, two reserved words and the offset of
// the bits. create_dib keeps every DIB small enough for the 32-bit size.
void bmp_file_header(uint64_t dib_size, uint8_t* header);

// Writes the file header and the whole DIB to `fd`; 0, or -1 with errno set.
int write_bmp(int fd, GlobalHandle dib);
