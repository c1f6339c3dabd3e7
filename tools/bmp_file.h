// A Windows BMP file: the 14-byte file header followed by a packed DIB.
#pragma once

#include <cstdint>

#include "memory/memory.h"

// Writes the file header and the whole DIB to `fd`; 0, or -1 with errno set.
int write_bmp(int fd, GlobalHandle dib);
