#include "transform/idct_batch.h"

#include "transform/idct.h"
#include "transform/idct_kernels.h"

namespace {

constexpr size_t block_values = 64;

// The selected path and its kernels, null for the reference.
struct Selection {
    CodePath path;
    const TransformKernels* kernels;
};

Selection& selection()
{
    static Selection selected = {default_code_path(), transform_kernels(default_code_path())};
    return selected;
}

using Reference = void (*)(int16_t*);
using Kernel = void (*TransformKernels::*)(int16_t* const*, size_t);

// Full batches through the kernel; a short run at the end through the kernel
// with idle lanes, but a single block through the reference transform, which
// is cheaper for one.
void run_listed(int16_t* const* blocks, size_t count, Reference reference, Kernel kernel)
{
    const TransformKernels* kernels = selection().kernels;
    if (kernels != nullptr) {
        for (; count >= kernels->lanes; count -= kernels->lanes) {
            (kernels->*kernel)(blocks, kernels->lanes);
            blocks += kernels->lanes;
        }
        if (count > 1) {
            (kernels->*kernel)(blocks, count);
            return;
        }
    }
    for (; count > 0; --count, ++blocks)
        reference(*blocks);
}

void run_consecutive(int16_t* blocks, size_t count, Reference reference, Kernel kernel)
{
    int16_t* listed[MAX_KERNEL_LANES];
    while (count > 0) {
        const size_t part = count < MAX_KERNEL_LANES ? count : MAX_KERNEL_LANES;
        for (size_t i = 0; i < part; ++i)
            listed[i] = blocks + block_values * i;
        run_listed(listed, part, reference, kernel);
        blocks += block_values * part;
        count -= part;
    }
}

}  // namespace

const TransformKernels* transform_kernels(CodePath path)
{
    if (!code_path_available(path))
        return nullptr;
    switch (path) {
    case CodePath::reference:
        return nullptr;
#if ORVANE_X86_KERNELS
    case CodePath::sse2:
        return &sse2_kernels;
    case CodePath::avx2:
        return &avx2_kernels;
#else
    case CodePath::sse2:
    case CodePath::avx2:
        return nullptr;
#endif
    }
    return nullptr;
}

void idct_8x8_batch(int16_t* blocks, size_t count)
{
    run_consecutive(blocks, count, idct_8x8, &TransformKernels::idct_8x8);
}

void idct_4x4_reduced_batch(int16_t* blocks, size_t count)
{
    run_consecutive(blocks, count, idct_4x4_reduced, &TransformKernels::idct_4x4_reduced);
}

void idct_8x8_listed(int16_t* const* blocks, size_t count)
{
    run_listed(blocks, count, idct_8x8, &TransformKernels::idct_8x8);
}

void idct_4x4_reduced_listed(int16_t* const* blocks, size_t count)
{
    run_listed(blocks, count, idct_4x4_reduced, &TransformKernels::idct_4x4_reduced);
}

CodePath transform_path()
{
    return selection().path;
}

bool select_transform_path(CodePath path)
{
    if (!code_path_available(path))
        return false;
    selection() = {path, transform_kernels(path)};
    return true;
}
