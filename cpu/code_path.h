// The bottom layer of the fast paths: which code the decoding stages run, the
// plain reference code or a vector kernel for an instruction set, as the build
// and the processor allow.
#pragma once

enum class CodePath {
    reference,  // the plain C++ code that defines every result
    sse2,       // x86-64 baseline vector kernels
    avx2,
    simd128,  // WebAssembly's 128-bit SIMD, in the build for engines that run it
};

// Whether the build holds the kernels of a path and the processor runs them.
bool code_path_available(CodePath path);

// Whether the environment variable ORVANE_REFERENCE is set to 1, asking every
// stage for its reference code; decided at the first call. Fast paths in
// plain C++ run unless it is.
bool reference_code_requested();

// The fastest available path, or the reference when the environment variable
// ORVANE_REFERENCE is set to 1; decided at the first call.
CodePath default_code_path();

const char* code_path_name(CodePath path);
