/*
 * Splits a run of inverse transforms into kernel calls and leaves to the scalar reference the
 * blocks for which a kernel call would not pay. Consecutive blocks first become short lists of
 * pointers, so both forms of input end in run_listed, which works in place and keeps no state
 * between calls.
 */
#include "transform/idct_batch.h"

#include "cpu/path_kernels.h"
#include "transform/idct.h"
#include "transform/idct_kernels.h"

namespace {

constexpr size_t block_values = 64;

// The kernels of each path, where the build holds them.
#if ORVANE_X86_KERNELS
constexpr KernelsByPath<TransformKernels> kernels_by_path = {&sse2_kernels, &avx2_kernels, nullptr};
#elif ORVANE_WASM_KERNELS
constexpr KernelsByPath<TransformKernels> kernels_by_path = {nullptr, nullptr, &simd128_kernels};
#else
// The extern kernel sets must not be named here, since this build does not define them.
constexpr KernelsByPath<TransformKernels> kernels_by_path = {nullptr, nullptr, nullptr};
#endif

// One transform: the reference routine, the kernels' routine and the fewest
// blocks worth a kernel call.
struct Transform {
    void (*reference)(int16_t*);
    // A pointer to member, so that one constant serves whichever kernel set is chosen at run time.
    void (*TransformKernels::*kernel)(int16_t* const*, size_t);
    size_t TransformKernels::*fewest;
};

constexpr Transform full_transform = {idct_8x8, &TransformKernels::idct_8x8,
                                      &TransformKernels::fewest_8x8};
constexpr Transform reduced_transform = {idct_4x4_reduced, &TransformKernels::idct_4x4_reduced,
                                         &TransformKernels::fewest_4x4_reduced};

// Full batches through the kernel; a short run at the end through the kernel
// with idle lanes when that is cheaper than the reference on each block.
void run_listed(const TransformKernels* kernels, int16_t* const* blocks, size_t count,
                const Transform& transform)
{
    if (kernels != nullptr) {
        // With 8 lanes and a fewest of 3, 21 blocks take calls of 8, 8 and 5; 18 blocks take two
        // calls and leave 2 to the reference.
        for (; count >= kernels->lanes; count -= kernels->lanes) {
            (kernels->*transform.kernel)(blocks, kernels->lanes);
            blocks += kernels->lanes;
        }
        if (count > 0 && count >= kernels->*transform.fewest) {
            (kernels->*transform.kernel)(blocks, count);
            return;
        }
    }
    for (; count > 0; --count, ++blocks)
        transform.reference(*blocks);
}

void run_consecutive(const TransformKernels* kernels, int16_t* blocks, size_t count,
                     const Transform& transform)
{
    int16_t* listed[MAX_KERNEL_LANES];
    while (count > 0) {
        // Parts of 16 hold whole batches of 8 lanes, so only the last part can leave a short run:
        // 20 blocks go as 8, 8 and 4.
        const size_t part = count < MAX_KERNEL_LANES ? count : MAX_KERNEL_LANES;
        for (size_t i = 0; i < part; ++i)
            listed[i] = blocks + block_values * i;
        run_listed(kernels, listed, part, transform);
        blocks += block_values * part;
        count -= part;
    }
}

}  // namespace

const TransformKernels* transform_kernels(CodePath path)
{
    return path_kernels(path, kernels_by_path);
}

void idct_8x8_batch(const TransformKernels* kernels, int16_t* blocks, size_t count)
{
    run_consecutive(kernels, blocks, count, full_transform);
}

void idct_4x4_reduced_batch(const TransformKernels* kernels, int16_t* blocks, size_t count)
{
    run_consecutive(kernels, blocks, count, reduced_transform);
}

// The listed blocks must be distinct: a kernel loads all its lanes before it stores any, so a
// block listed twice in one call is transformed once, but twice by the reference.
void idct_8x8_listed(const TransformKernels* kernels, int16_t* const* blocks, size_t count)
{
    run_listed(kernels, blocks, count, full_transform);
}

void idct_4x4_reduced_listed(const TransformKernels* kernels, int16_t* const* blocks, size_t count)
{
    run_listed(kernels, blocks, count, reduced_transform);
}
