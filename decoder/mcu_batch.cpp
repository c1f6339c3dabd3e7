/*
 * Runs a batch's pending inverse transforms first, then its stores in decode order, since storing
 * needs finished samples.
 */
#include "decoder/mcu_batch.h"

#include "transform/idct_batch.h"

void store_batch(const BatchFormat& format, McuBatch& batch, OutputState& output)
{
    if (format.half)
        idct_4x4_reduced_listed(format.transforms, batch.transforms, batch.transform_count);
    else
        idct_8x8_listed(format.transforms, batch.transforms, batch.transform_count);
    int16_t* const own_buffer = output.mcu_buffer;
    for (uint32_t m = 0; m < batch.mcu_count; ++m) {
        output.mcu_buffer = batch.mcus + size_t{m} * format.mcu_values;
        format.store(output);
    }
    // The decoding thread places block_pos relative to this pointer, so it must not stay inside
    // the batch.
    output.mcu_buffer = own_buffer;
    batch.transform_count = 0;
    batch.mcu_count = 0;
}
