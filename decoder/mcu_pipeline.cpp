#include "decoder/mcu_pipeline.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "cpu/code_path.h"
#include "decoder/block_decoder.h"
#include "decoder/decode_driver.h"
#include "output/pixel_output.h"
#include "transform/idct_batch.h"

namespace {

constexpr size_t BLOCK_BYTES = BLOCK_VALUES * sizeof(int16_t);

// Blocks one batch holds at most: 1024 blocks take 264 KB (128 bytes in the
// queue, 128 among the MCUs and a pointer each), so that a batch stays in a
// core's second-level cache. An MCU row of a 12 MP 4:2:0 picture has 1500.
constexpr uint32_t BATCH_BLOCKS = 1024;
constexpr size_t BATCH_BLOCK_BYTES = 2 * BLOCK_BYTES + sizeof(int16_t*);

}  // namespace

// A run of MCUs on their way from the entropy decoder to the DIB. Blocks
// that still need the inverse transform are decoded into `queue`, one after
// another, so that the transforms can run over many at once; the others go
// straight to their place among the MCUs.
struct McuBatch {
    int16_t* queue;
    int16_t** targets;  // each queued block's place among `mcus`
    int16_t* mcus;      // the MCUs in decode order, each as the MCU buffer holds it
    uint32_t queued = 0;
    uint32_t mcu_count = 0;
};

struct McuPipeline {
    GlobalHandle memory = nullptr;
    StoreMcu store = nullptr;
    McuExtent extent = {};
    bool half = false;
    uint32_t mcu_values = 0;  // values of one MCU: blocks_per_mcu blocks
    uint32_t capacity = 0;    // MCUs of one batch
    bool scan_active = false;
    McuBatch batch = {};
};

namespace {

bool pipeline_wanted(const DecoderState& state)
{
    switch (state.mcu_loop) {
    case McuLoop::PLAIN:
        return false;
    case McuLoop::PIPELINED:
        return true;
    case McuLoop::AUTOMATIC:
        return !reference_code_requested();
    }
    return false;
}

// decode_mcu into the batch's next MCU. block_pos ends where decode_mcu
// leaves it in the MCU buffer.
void decode_mcu_into(DecoderState& state, const McuPipeline& pipeline, McuBatch& batch)
{
    int16_t* const first = batch.mcus + size_t{batch.mcu_count} * pipeline.mcu_values;
    int16_t* target = first;
    for (uint8_t i = 0; i < state.scan_component_count; ++i) {
        uint8_t c = state.scan_components[i].component;
        for (uint8_t b = 0; b < state.components[c].blocks; ++b) {
            int16_t* block = batch.queue + size_t{batch.queued} * BLOCK_VALUES;
            state.block_pos = block;
            if (decode_block_coefficients(state, c, i))
                batch.targets[batch.queued++] = target;
            else
                std::memcpy(target, block, BLOCK_BYTES);
            target += BLOCK_VALUES;
        }
    }
    state.block_pos = state.output.mcu_buffer + (target - first);
}

// Transforms the queued blocks, puts them in their MCUs and stores the MCUs
// at the cursor of `output`, emptying the batch.
void store_batch(const McuPipeline& pipeline, McuBatch& batch, OutputState& output)
{
    if (pipeline.half)
        idct_4x4_reduced_batch(batch.queue, batch.queued);
    else
        idct_8x8_batch(batch.queue, batch.queued);
    for (uint32_t k = 0; k < batch.queued; ++k)
        std::memcpy(batch.targets[k], batch.queue + size_t{k} * BLOCK_VALUES, BLOCK_BYTES);
    int16_t* const own_buffer = output.mcu_buffer;
    for (uint32_t m = 0; m < batch.mcu_count; ++m) {
        output.mcu_buffer = batch.mcus + size_t{m} * pipeline.mcu_values;
        pipeline.store(output);
    }
    output.mcu_buffer = own_buffer;
    batch.queued = 0;
    batch.mcu_count = 0;
}

// Whether the batch's last MCU is the last of its MCU row: the cursor stands
// at the batch's first MCU until the batch is stored.
bool batch_ends_row(const OutputState& output, const McuPipeline& pipeline, const McuBatch& batch)
{
    int64_t end = int64_t{output.out_x} + int64_t{batch.mcu_count} * pipeline.extent.width;
    return end >= output.grid_width;
}

}  // namespace

void start_pipeline(DecoderState& state)
{
    if (!pipeline_wanted(state))
        return;
    auto* pipeline = new (std::nothrow) McuPipeline;
    if (pipeline == nullptr)
        return;
    const uint32_t blocks_per_mcu = std::max<uint32_t>(1, state.blocks_per_mcu);
    pipeline->capacity = std::max<uint32_t>(1, BATCH_BLOCKS / blocks_per_mcu);
    const uint32_t batch_blocks = pipeline->capacity * blocks_per_mcu;
    pipeline->memory = global_alloc(uint64_t{batch_blocks} * BATCH_BLOCK_BYTES);
    if (pipeline->memory == nullptr) {
        delete pipeline;
        return;
    }
    uint8_t* bytes = global_lock(pipeline->memory);
    McuBatch& batch = pipeline->batch;
    batch.queue = reinterpret_cast<int16_t*>(bytes);
    batch.mcus = batch.queue + size_t{batch_blocks} * BLOCK_VALUES;
    batch.targets = reinterpret_cast<int16_t**>(batch.mcus + size_t{batch_blocks} * BLOCK_VALUES);
    pipeline->store = store_routine(state);
    pipeline->extent = mcu_extent(state.image_type, state.size_mode);
    pipeline->half = state.size_mode == SIZE_HALF;
    pipeline->mcu_values = blocks_per_mcu * BLOCK_VALUES;
    state.pipeline = pipeline;
}

void stop_pipeline(DecoderState& state)
{
    if (state.pipeline == nullptr)
        return;
    global_unlock(state.pipeline->memory);
    global_free(state.pipeline->memory);
    delete state.pipeline;
    state.pipeline = nullptr;
}

void begin_pipelined_scan(DecoderState& state)
{
    McuPipeline* pipeline = state.pipeline;
    if (pipeline == nullptr)
        return;
    unsigned blocks = 0;
    for (uint8_t i = 0; i < state.scan_component_count; ++i)
        blocks += state.components[state.scan_components[i].component].blocks;
    pipeline->scan_active =
        !state.scans.separate && !state.output.image_done && blocks == state.blocks_per_mcu;
}

bool pipelined_scan(const DecoderState& state)
{
    return state.pipeline != nullptr && state.pipeline->scan_active;
}

bool decode_pipelined_run(DecoderState& state, uint32_t count)
{
    McuPipeline& pipeline = *state.pipeline;
    McuBatch& batch = pipeline.batch;
    for (uint32_t n = 0; n < count; ++n) {
        const uint32_t queued = batch.queued;
        decode_mcu_into(state, pipeline, batch);
        if (state.error_flag) {
            // The plain loop stores every MCU before this one, not this one.
            batch.queued = queued;
            store_batch(pipeline, batch, state.output);
            return false;
        }
        ++batch.mcu_count;
        if (batch.mcu_count == pipeline.capacity || batch_ends_row(state.output, pipeline, batch)) {
            store_batch(pipeline, batch, state.output);
            if (state.output.image_done)
                return true;
        }
    }
    return true;
}

void end_pipelined_scan(DecoderState& state)
{
    McuPipeline* pipeline = state.pipeline;
    if (pipeline == nullptr || !pipeline->scan_active)
        return;
    store_batch(*pipeline, pipeline->batch, state.output);
    pipeline->scan_active = false;
}
