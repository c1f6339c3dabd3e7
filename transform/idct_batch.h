// The inverse DCTs on runs of blocks, through the vector kernels where the
// processor has them: each block ends exactly as idct_8x8 or idct_4x4_reduced
// leaves it. A run is `count` consecutive blocks of 64 values.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cpu/code_path.h"

void idct_8x8_batch(int16_t* blocks, size_t count);
void idct_4x4_reduced_batch(int16_t* blocks, size_t count);

// The path the batch transforms take: default_code_path() until another is
// selected (by tests and benchmarks); a path that is not available is refused.
CodePath transform_path();
bool select_transform_path(CodePath path);
