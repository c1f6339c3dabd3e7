#include "cpu/code_path.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

bool code_path_available(CodePath path)
{
    switch (path) {
    case CodePath::reference:
        return true;
#if ORVANE_X86_KERNELS
    case CodePath::sse2:
        return true;
    case CodePath::avx2:
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2");
#else
    case CodePath::sse2:
    case CodePath::avx2:
        return false;
#endif
    // An engine without it refuses the whole module of that build, so that
    // a running one has it.
    case CodePath::simd128:
        return ORVANE_WASM_KERNELS;
    }
    return false;
}

namespace {

bool reference_in_environment()
{
    const char* reference = std::getenv("ORVANE_REFERENCE");
    return reference != nullptr && std::strcmp(reference, "1") == 0;
}

CodePath fastest_or_reference()
{
    if (reference_code_requested())
        return CodePath::reference;
    for (CodePath path : {CodePath::avx2, CodePath::sse2, CodePath::simd128}) {
        if (code_path_available(path))
            return path;
    }
    return CodePath::reference;
}

}  // namespace

bool reference_code_requested()
{
    static const bool requested = reference_in_environment();
    return requested;
}

CodePath default_code_path()
{
    static const CodePath path = fastest_or_reference();
    return path;
}

const char* code_path_name(CodePath path)
{
    switch (path) {
    case CodePath::reference:
        return "reference";
    case CodePath::sse2:
        return "sse2";
    case CodePath::avx2:
        return "avx2";
    case CodePath::simd128:
        return "simd128";
    }
    return "";
}
