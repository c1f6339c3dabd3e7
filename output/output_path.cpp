/*
 * Keeps one process-wide pair of code path and matching kernels, built from the default path on
 * first use and replaced only when select_output_path accepts another.
 */
#include "output/output_path.h"

#include "output/output_kernels.h"

namespace {

// The selected path and its kernels, null for the reference.
struct Selection {
    CodePath path;
    const OutputKernels* kernels;
};

Selection& selection()
{
    static Selection selected = {default_code_path(), output_kernels(default_code_path())};
    return selected;
}

}  // namespace

const OutputKernels* output_kernels(CodePath path)
{
    // Asked before the switch, so a set that is built but not available still gives null.
    if (!code_path_available(path))
        return nullptr;
    switch (path) {
    case CodePath::reference:
        return nullptr;
#if ORVANE_X86_KERNELS
    case CodePath::sse2:
        return &sse2_output_kernels;
    case CodePath::avx2:
        return &avx2_output_kernels;
#else
    case CodePath::sse2:
    case CodePath::avx2:
        return nullptr;
#endif
    }
    return nullptr;
}

const OutputKernels* selected_output_kernels()
{
    return selection().kernels;
}

CodePath output_path()
{
    return selection().path;
}

bool select_output_path(CodePath path)
{
    // A refused path leaves the earlier selection standing.
    if (!code_path_available(path))
        return false;
    // Path and kernels change together, so neither getter reports a stale half.
    selection() = {path, output_kernels(path)};
    return true;
}
