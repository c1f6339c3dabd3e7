// Puts the converter's picture file in place of a regular file, or under a
// new name, so that no partial file is ever seen under the name.
#pragma once

#include <sys/stat.h>

#include "memory/memory.h"
#include "tools/picture_file.h"

// Writes the file of `dib` in `format` to a temporary file in `folder` (a
// descriptor, as O_PATH gives) and renames it to `name` there: a reader finds
// the old file or the complete new one. With `durable`, the file is flushed
// to the disk before the rename and the folder after it, so that the machine
// after a crash finds the same; without it the kernel writes both back in its
// own time, as cp and sed -i leave them. The new file takes the permission
// bits of `old` (the status of the file replaced, null for a new name), and
// its owner and group where the process may set them; a new name gets 0666
// less the umask. 0, or -1 with errno set; the temporary file never outlives
// a failure.
int replace_file(int folder, const char* name, const struct stat* old, GlobalHandle dib,
                 PictureFormat format, bool durable);
