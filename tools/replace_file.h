// Puts the converter's picture file in place of a regular file, or under a
// new name, so that no partial file is ever seen under the name.
#pragma once

#include <sys/stat.h>

#include "memory/memory.h"
#include "tools/picture_file.h"

// Writes the file of `dib` in `format` to a temporary file in `folder` (a
// descriptor, as O_PATH gives), flushes it to the disk and renames it to
// `name` there: a reader, or the machine after a crash, finds the old file or
// the complete new one. The new file takes the permission bits of `old` (the
// status of the file replaced, null for a new name), and its owner and group
// where the process may set them; a new name gets 0666 less the umask. 0, or
// -1 with errno set; the temporary file never outlives a failure.
int replace_file(int folder, const char* name, const struct stat* old, GlobalHandle dib,
                 PictureFormat format);
