// The kernels a stage runs on each code path, and the path it has selected:
// one piece for every stage that has vector kernels (the batch transforms, the
// MCU output). A stage names its kernels in a KernelsByPath, null where the
// build has none, and keeps one PathSelection of them.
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

// The path a stage takes and its kernels (null for the reference):
// default_code_path() until another is selected; a path that is not available
// is refused.
template <typename Kernels>
class PathSelection {
public:
    explicit PathSelection(const KernelsByPath<Kernels>& by_path)
        : by_path_(by_path)
        , path_(default_code_path())
        , kernels_(path_kernels(path_, by_path))
    {}

    CodePath path() const { return path_; }
    const Kernels* kernels() const { return kernels_; }

    bool select(CodePath path)
    {
        if (!code_path_available(path))
            return false;
        path_ = path;
        kernels_ = path_kernels(path, by_path_);
        return true;
    }

private:
    KernelsByPath<Kernels> by_path_;
    CodePath path_;
    const Kernels* kernels_;
};
