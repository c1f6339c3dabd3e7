// The inverse DCTs on many blocks at once, through the vector kernels of a
// code path: each block ends exactly as idct_8x8 or idct_4x4_reduced leaves
// it. Blocks are 64 values; the more are given in one call, the fewer kernel
// lanes stay idle. The transforms may run on any thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cpu/code_path.h"

struct TransformKernels;

// The kernels of a path, or null for the reference and for paths that the
// build or the processor lacks.
const TransformKernels* transform_kernels(CodePath path);

// `count` consecutive blocks from `blocks`, through `kernels`, or through the
// reference transform of each block when `kernels` is null.
void idct_8x8_batch(const TransformKernels* kernels, int16_t* blocks, size_t count);
void idct_4x4_reduced_batch(const TransformKernels* kernels, int16_t* blocks, size_t count);

// The same on the `count` blocks that `blocks` points to, each anywhere.
void idct_8x8_listed(const TransformKernels* kernels, int16_t* const* blocks, size_t count);
void idct_4x4_reduced_listed(const TransformKernels* kernels, int16_t* const* blocks, size_t count);
