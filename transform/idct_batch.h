// The inverse DCTs on many blocks at once, through the vector kernels where
// the processor has them: each block ends exactly as idct_8x8 or
// idct_4x4_reduced leaves it. Blocks are 64 values; the more are given in
// one call, the fewer kernel lanes stay idle.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cpu/code_path.h"

// `count` consecutive blocks from `blocks`.
void idct_8x8_batch(int16_t* blocks, size_t count);
void idct_4x4_reduced_batch(int16_t* blocks, size_t count);

// The `count` blocks that `blocks` points to, each anywhere.
void idct_8x8_listed(int16_t* const* blocks, size_t count);
void idct_4x4_reduced_listed(int16_t* const* blocks, size_t count);

// The path the batch transforms take: default_code_path() until another is
// selected (by tests and benchmarks, while no transform runs); a path that is
// not available is refused. The transforms themselves may run on any thread.
CodePath transform_path();
bool select_transform_path(CodePath path);
