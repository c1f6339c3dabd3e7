// The bottom layer of the fast paths: which code a decoding stage runs, the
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

// The fastest available path.
CodePath fastest_code_path();

const char* code_path_name(CodePath path);
