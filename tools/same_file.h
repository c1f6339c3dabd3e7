// Whether the OUTPUT named is the converter's INPUT, which is never written
// over.
#pragma once

#include "tools/input_file.h"
#include "tools/output_target.h"

// True for one file under two names: the same device and inode, or, as
// overlayfs and FUSE mirrors such as bindfs show one file under another
// device number, a regular OUTPUT to be replaced that has the input's size,
// modification time and contents. Those contents are only read; an OUTPUT
// that cannot be read to compare counts as the input.
bool is_input_file(const InputFile& input, const OutputTarget& target);
