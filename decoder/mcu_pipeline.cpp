#include "decoder/mcu_pipeline.h"

#include <algorithm>
#include <new>

#include "decoder/block_decoder.h"
#include "decoder/decode_driver.h"
#include "decoder/mcu_batch.h"
#include "decoder/mcu_workers.h"
#include "decoder/parallel_intervals.h"

namespace {

constexpr size_t BLOCK_BYTES = BLOCK_VALUES * sizeof(int16_t);

// Blocks one batch holds at most: 1024 blocks take 136 KB (128 bytes and a
// pointer each), so that a batch stays in a core's second-level cache. An
// MCU row of a 12 MP 4:2:0 picture has 1500.
constexpr uint32_t BATCH_BLOCKS = 1024;

constexpr size_t CACHE_LINE = 64;

constexpr size_t round_up_to_line(size_t bytes)
{
    return (bytes + CACHE_LINE - 1) / CACHE_LINE * CACHE_LINE;
}

// Batches of the ring with threads (4 of some 140 KB): on two CPUs, the
// pipeline's use, four measured as fast as sixteen at 12 MP 4:2:0 and 4:4:4
// and 48 MP 4:2:0, and kept the peak 3.7 MB lower.
constexpr unsigned RING_BATCHES = 4;
// Output pixels from which threads gain at full size. At half size entropy
// decoding is three quarters of the work, and handing the rest to another
// core costs the calling thread more than it saves (measured: 12 MP 4:4:4
// half size 76 ms in one thread, 92 ms in two).
constexpr uint64_t THREADED_PIXELS = 1 << 20;

}  // namespace

struct McuPipeline {
    GlobalHandle memory = nullptr;
    BatchFormat format = {};
    McuExtent extent = {};
    uint32_t capacity = 0;  // MCUs of one batch
    bool scan_active = false;
    bool threaded = false;
    McuBatch batches[MAX_BATCHES];
    unsigned filling = 0;  // the batch being decoded into
    McuWorkers workers;
    // The threads that decode the scans' data side by side, set up at the
    // frame's first scan that gains from them (its batches' pages then stay
    // untouched), and whether the current scan uses them.
    ParallelIntervals* intervals = nullptr;
    bool intervals_tried = false;
    bool intervals_active = false;
};

namespace {

// The paths' thread count; one thread at half size and for small pictures
// unless the paths ask for the pipeline whatever the picture.
unsigned decode_threads(const DecoderState& state)
{
    const uint64_t pixels = uint64_t{state.output.out_width} * state.output.out_height;
    const bool gains = state.size_mode != SIZE_HALF && pixels >= THREADED_PIXELS;
    if (state.request.paths.mcu_loop == McuLoop::AUTOMATIC && !gains)
        return 1;
    return std::clamp<unsigned>(state.request.paths.threads, 1, MAX_DECODE_THREADS);
}

// Threads from which a scan without restart intervals gains from the
// speculative chunks, each of them entropy-decoded twice: on two, a 12 MP
// 4:2:0 picture at half size took 1.1 times one thread's time (measured),
// and the batches serve it better.
constexpr unsigned SPECULATIVE_THREADS = 3;

// Whether the scans' data goes to the threads of parallel_intervals.h.
bool scan_data_on_threads(const DecoderState& state, unsigned threads)
{
    return threads >= (state.restart_interval != 0 ? 2 : SPECULATIVE_THREADS);
}

// The paths' thread count for decoding restart intervals, or the chunks of
// a scan without them, side by side, at either size: one thread for
// pictures below a megapixel unless the paths ask for the pipeline whatever
// the picture.
unsigned parallel_scan_threads(const DecoderState& state)
{
    const uint64_t pixels = uint64_t{state.width} * state.height;
    if (state.request.paths.mcu_loop == McuLoop::AUTOMATIC && pixels < THREADED_PIXELS)
        return 1;
    return std::clamp<unsigned>(state.request.paths.threads, 1, MAX_DECODE_THREADS);
}

// decode_mcu into the batch's next MCUs, at most `count` of them, stopping
// after one that failed; the MCUs decoded without failure are counted in.
// block_pos ends where decode_mcu leaves it in the MCU buffer.
void decode_mcus_into(DecoderState& state, const BatchFormat& format, McuBatch& batch,
                      uint32_t count)
{
    int16_t* const first = batch.mcus + size_t{batch.mcu_count} * format.mcu_values;
    state.block_pos = first;
    McuRun run =
        decode_mcu_run_coefficients(state, count, batch.transforms + batch.transform_count);
    batch.transform_count += static_cast<uint32_t>(run.due);
    batch.mcu_count += run.mcus;
    uint32_t decoded = run.mcus + (state.error_flag ? 1 : 0);
    if (decoded > 0) {
        int16_t* const last = first + size_t{decoded - 1} * format.mcu_values;
        state.block_pos = state.output.mcu_buffer + (state.block_pos - last);
    }
}

// The MCUs that the batch takes before it is full or ends its MCU row.
uint32_t mcus_before_hand_on(const OutputState& output, const McuPipeline& pipeline,
                             const McuBatch& batch)
{
    const int64_t width = pipeline.extent.width;
    const int64_t row_left = (int64_t{output.grid_width} - output.out_x + width - 1) / width;
    const int64_t room = std::min<int64_t>(pipeline.capacity, std::max<int64_t>(row_left, 1));
    return static_cast<uint32_t>(room - batch.mcu_count);
}

// Whether the batch's last MCU is the last of its MCU row: the cursor stands
// at the batch's first MCU until the batch is handed on.
bool batch_ends_row(const OutputState& output, const McuPipeline& pipeline, const McuBatch& batch)
{
    int64_t end = int64_t{output.out_x} + int64_t{batch.mcu_count} * pipeline.extent.width;
    return end >= output.grid_width;
}

// Passes the batch being decoded on to be stored: here and now, or by a
// worker once this thread has moved the cursor over its MCUs as their stores
// would, progress calls and image_done included.
void hand_on(DecoderState& state, McuPipeline& pipeline)
{
    McuBatch& batch = pipeline.batches[pipeline.filling];
    if (!pipeline.threaded) {
        store_batch(pipeline.format, batch, state.output);
        return;
    }
    const uint32_t mcus = batch.mcu_count;
    if (mcus == 0) {
        batch.transform_count = 0;
        return;
    }
    batch.out_x = state.output.out_x;
    batch.out_y = state.output.out_y;
    for (uint32_t m = 0; m < mcus; ++m)
        advance_output_cursor(state.output, pipeline.extent.width, pipeline.extent.height);
    hand_on_batch(pipeline.workers, pipeline.filling, state.output);
    pipeline.filling = take_free_batch(pipeline.workers);
}

}  // namespace

void start_pipeline(DecoderState& state)
{
    if (state.request.paths.mcu_loop == McuLoop::PLAIN)
        return;
    auto* pipeline = new (std::nothrow) McuPipeline;
    if (pipeline == nullptr)
        return;
    const uint32_t blocks_per_mcu = std::max<uint32_t>(1, state.blocks_per_mcu);
    pipeline->extent = mcu_extent(state.image_type, state.size_mode);
    // A batch ends with its MCU row at the latest.
    const int64_t row_mcus =
        (int64_t{state.output.grid_width} + pipeline->extent.width - 1) / pipeline->extent.width;
    pipeline->capacity = static_cast<uint32_t>(
        std::clamp<int64_t>(row_mcus, 1, std::max<uint32_t>(1, BATCH_BLOCKS / blocks_per_mcu)));
    pipeline->format = {store_routine(state), state.transform_kernels, state.size_mode == SIZE_HALF,
                        blocks_per_mcu * BLOCK_VALUES};
    const unsigned threads = decode_threads(state);
    const unsigned batch_count = threads > 1 ? std::max(RING_BATCHES, threads + 1) : 1;
    // Every batch's MCUs, then every batch's list, each part on whole cache
    // lines: blocks aligned for vector loads, and no line shared by two
    // threads' batches.
    const size_t batch_blocks = size_t{pipeline->capacity} * blocks_per_mcu;
    const size_t mcu_bytes = batch_blocks * BLOCK_BYTES;
    const size_t list_bytes = round_up_to_line(batch_blocks * sizeof(int16_t*));
    pipeline->memory = global_alloc(CACHE_LINE + batch_count * (mcu_bytes + list_bytes));
    if (pipeline->memory == nullptr) {
        delete pipeline;
        return;
    }
    uint8_t* bytes = global_lock(pipeline->memory);
    bytes +=
        round_up_to_line(reinterpret_cast<uintptr_t>(bytes)) - reinterpret_cast<uintptr_t>(bytes);
    for (unsigned i = 0; i < batch_count; ++i) {
        McuBatch& batch = pipeline->batches[i];
        batch.mcus = reinterpret_cast<int16_t*>(bytes + i * mcu_bytes);
        batch.transforms =
            reinterpret_cast<int16_t**>(bytes + batch_count * mcu_bytes + i * list_bytes);
    }
    if (threads > 1 && start_workers(pipeline->workers, threads - 1, pipeline->batches, batch_count,
                                     pipeline->format, state.output)) {
        pipeline->threaded = true;
        pipeline->filling = take_free_batch(pipeline->workers);
    }
    state.pipeline = pipeline;
}

void stop_pipeline(DecoderState& state)
{
    McuPipeline* pipeline = state.pipeline;
    if (pipeline == nullptr)
        return;
    if (pipeline->threaded)
        stop_workers(pipeline->workers);
    stop_parallel_intervals(state, pipeline->intervals);
    global_unlock(pipeline->memory);
    global_free(pipeline->memory);
    delete pipeline;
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
    const unsigned scan_threads = parallel_scan_threads(state);
    if (pipeline->scan_active && scan_data_on_threads(state, scan_threads) &&
        !pipeline->intervals_tried) {
        pipeline->intervals_tried = true;
        pipeline->intervals =
            start_parallel_intervals(state, scan_threads, pipeline->format, pipeline->capacity);
    }
    pipeline->intervals_active = pipeline->scan_active && pipeline->intervals != nullptr &&
                                 scan_data_on_threads(state, scan_threads);
    if (pipeline->intervals_active) {
        pipeline->scan_active = false;
        begin_parallel_scan(*pipeline->intervals);
    }
}

uint32_t take_pipelined_mcus(DecoderState& state, uint32_t index, uint32_t done, uint32_t count)
{
    McuPipeline* pipeline = state.pipeline;
    if (pipeline == nullptr || !pipeline->intervals_active)
        return 0;
    return take_decoded_mcus(state, *pipeline->intervals, index, done, count);
}

bool pipelined_scan(const DecoderState& state)
{
    return state.pipeline != nullptr && state.pipeline->scan_active;
}

bool decode_pipelined_run(DecoderState& state, uint32_t count)
{
    McuPipeline& pipeline = *state.pipeline;
    while (count > 0) {
        McuBatch& batch = pipeline.batches[pipeline.filling];
        const uint32_t room = mcus_before_hand_on(state.output, pipeline, batch);
        const uint32_t mcus = batch.mcu_count;
        decode_mcus_into(state, pipeline.format, batch, std::min(count, room));
        if (state.error_flag) {
            // The plain loop stores every MCU before the failed one, not that one.
            hand_on(state, pipeline);
            return false;
        }
        count -= batch.mcu_count - mcus;
        if (batch.mcu_count == pipeline.capacity || batch_ends_row(state.output, pipeline, batch)) {
            hand_on(state, pipeline);
            if (state.output.image_done)
                return true;
        }
    }
    return true;
}

void end_pipelined_scan(DecoderState& state)
{
    McuPipeline* pipeline = state.pipeline;
    if (pipeline != nullptr && pipeline->intervals_active) {
        end_parallel_scan(*pipeline->intervals);
        pipeline->intervals_active = false;
    }
    if (pipeline == nullptr || !pipeline->scan_active)
        return;
    hand_on(state, *pipeline);
    if (pipeline->threaded)
        wait_for_workers(pipeline->workers);
    pipeline->scan_active = false;
}
