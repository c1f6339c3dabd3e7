#include "output/output_kernels.h"

#include "cpu/path_kernels.h"

namespace {

// The kernels of each path, where the build holds them.
#if ORVANE_X86_KERNELS
constexpr KernelsByPath<OutputKernels> kernels_by_path = {&sse2_output_kernels,
                                                          &avx2_output_kernels, nullptr};
#elif ORVANE_WASM_KERNELS
// WebAssembly's SIMD runs the SSE2 kernels, whose intrinsics Emscripten's
// headers turn into its instructions one for one.
constexpr KernelsByPath<OutputKernels> kernels_by_path = {nullptr, nullptr, &sse2_output_kernels};
#else
constexpr KernelsByPath<OutputKernels> kernels_by_path = {nullptr, nullptr, nullptr};
#endif

}  // namespace

const OutputKernels* output_kernels(CodePath path)
{
    return path_kernels(path, kernels_by_path);
}
