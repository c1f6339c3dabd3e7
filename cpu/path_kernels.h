// The kernels a stage runs on each code path: one piece for every stage that
// has vector kernels (the batch transforms, the MCU output). A stage names
// its kernels in a KernelsByPath, null where the build has none, and a decode
// takes those of its path when its frame starts.
#pragma once

#include "cpu/code_path.h"

// A stage's kernels for each path that has vector kernels.
template <typename Kernels>
struct KernelsByPath {
    const Kernels* sse2;
    const Kernels* avx2;
    const Kernels* simd128;
};

// The kernels of `path`, or null for the reference and for paths that the
// build or the processor lacks. The switch names every path, so that a path
// added without its kernels is flagged by -Wswitch.
template <typename Kernels>
const Kernels* path_kernels(CodePath path, const KernelsByPath<Kernels>& by_path)
{
    if (!code_path_available(path))
        return nullptr;
    switch (path) {
    case CodePath::reference:
        return nullptr;
    case CodePath::sse2:
        return by_path.sse2;
    case CodePath::avx2:
        return by_path.avx2;
    case CodePath::simd128:
        return by_path.simd128;
    }
    return nullptr;
}
