// Writing into an existing OUTPUT that is not a regular file.
#pragma once

#include "tools/output_target.h"

// Opens the device, FIFO or socket of `target` (an OUTPUT_INTO) for writing
// into it as it is; the open of a FIFO waits for its reader. Its descriptor,
// or -1 with errno set. A regular file found there meanwhile is not written
// into: `target` then becomes an OUTPUT_REPLACE of it, and the result is -1.
int open_into(OutputTarget& target);

// When there is no picture to write: a reader already waiting on a FIFO
// OUTPUT gets the end of an empty stream instead of waiting for ever.
void end_fifo_reader(const OutputTarget& target);
