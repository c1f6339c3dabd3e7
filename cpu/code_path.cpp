/*
 * Joins what the build compiled in with what the processor reports; the fastest path is the first
 * candidate passing that check, else the reference code.
 */
#include "cpu/code_path.h"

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
        // Fills the data the next call reads, which may be unset during static initialisation.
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

CodePath fastest_code_path()
{
    // Order is preference: with AVX2 present both x86 paths pass, and avx2 must win.
    for (CodePath path : {CodePath::avx2, CodePath::sse2, CodePath::simd128}) {
        if (code_path_available(path))
            return path;
    }
    return CodePath::reference;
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
    // Reached only for values outside the enumeration.
    return "";
}
