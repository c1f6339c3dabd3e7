// A run of MCUs on their way from the entropy decoder to the DIB, as the
// pipelined MCU loop and its worker threads pass it on.
#pragma once

#include <cstdint>

#include "output/pixel_output.h"
#include "transform/idct_batch.h"

// Blocks are decoded in place among the MCUs; those that still need the
// inverse transform are listed, so that the transforms run over many at once.
struct McuBatch {
    int16_t* mcus = nullptr;  // the MCUs in decode order, each as the MCU buffer holds it
    int16_t** transforms = nullptr;
    uint32_t transform_count = 0;
    uint32_t mcu_count = 0;
    int32_t out_x = 0;  // the cursor at the first MCU, for a worker thread
    int32_t out_y = 0;
    // What the worker's output must be once it has stored the batch: the
    // decoding thread's after moving its cursor over the batch's MCUs.
    OutputState output_after;
};

// What every batch of a frame shares.
struct BatchFormat {
    StoreMcu store;
    const TransformKernels* transforms;  // null: the reference transform of each block
    bool half;                           // the reduced transform of half size
    uint32_t mcu_values;                 // values of one MCU
};

// Transforms the listed blocks and stores the MCUs at the cursor of
// `output`, emptying the batch.
void store_batch(const BatchFormat& format, McuBatch& batch, OutputState& output);
