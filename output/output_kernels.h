// The vector kernels behind the MCU output routines, one set per instruction
// set (built for x86-64, and the SSE2 set for WebAssembly's SIMD). A kernel
// converts a whole MCU that lies inside the picture and writes it straight
// into the DIB: `top` is the MCU's top left pixel, and each row below lies
// `stride` bytes lower (DIB rows count upwards). As the reference routines
// do, it leaves the indices in place of the luma samples that it converted.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cpu/code_path.h"

// Gray indices of one luma block (its 4 x 4 corner for the half form), for
// every sample value.
using GrayKernel = void (*)(int16_t* block, uint8_t* top, size_t stride);

// Cube indices of a colour MCU by the standard colour index table. False,
// with nothing written (MCU buffer included), when a sample lies outside -256..255, where the
// conversion no longer fits in 16-bit lanes.
using ColourKernel = bool (*)(int16_t* mcu, uint8_t* top, size_t stride);

struct OutputKernels {
    GrayKernel gray;
    GrayKernel gray_half;
    ColourKernel colour_444;
    ColourKernel colour_444_half;
    ColourKernel colour_422;
    ColourKernel colour_422_half;
    ColourKernel colour_420;
    ColourKernel colour_420_half;
};

// Defined by mcu_kernels_sse2.cpp and mcu_kernels_avx2.cpp where they are
// built.
extern const OutputKernels sse2_output_kernels;
extern const OutputKernels avx2_output_kernels;

// The kernels of a path, or null for the reference and for paths that the
// build or the processor lacks.
const OutputKernels* output_kernels(CodePath path);
