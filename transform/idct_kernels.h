// The vector kernels behind the batch transforms, one set per instruction set
// (built for x86-64, and for WebAssembly's SIMD). A kernel transforms 1 to
// `lanes` blocks of 64 values, each anywhere, exactly as the reference
// transform does each of them.
#pragma once

#include <cstddef>
#include <cstdint>

// The widest kernel's lanes.
constexpr size_t MAX_KERNEL_LANES = 16;

struct TransformKernels {
    size_t lanes;
    void (*idct_8x8)(int16_t* const* blocks, size_t count);
    void (*idct_4x4_reduced)(int16_t* const* blocks, size_t count);
    // The fewest blocks for which a kernel call takes fewer instructions than
    // the reference transform of each: a call costs as much for one block
    // as for `lanes`.
    size_t fewest_8x8;
    size_t fewest_4x4_reduced;
    // table_multiply(pair, v) for every value, by the kernels' closed form;
    // `count` is a multiple of `lanes`. The tests prove the closed form with
    // it on every 16-bit value.
    void (*multiply)(int pair, int16_t* values, size_t count);
};

// Defined by idct_sse2.cpp, idct_avx2.cpp and idct_simd128.cpp where they are
// built.
extern const TransformKernels sse2_kernels;
extern const TransformKernels avx2_kernels;
extern const TransformKernels simd128_kernels;
