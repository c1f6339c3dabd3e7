// Puts the converter's BMP file in place so that no partial file is ever seen
// under the target's name.
#pragma once

#include "memory/memory.h"

// Writes the BMP of `dib` to a temporary file beside `path` and renames it to
// `path` once complete; the temporary file is removed after any failure and
// when SIGINT, SIGTERM or SIGHUP ends the program during the write.
// 0, or -1 with errno set.
int write_output_file(const char* path, GlobalHandle dib);
