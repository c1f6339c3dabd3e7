#include "kinds/row_drawing.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>

#include "decoder/code_paths.h"
#include "decoder/thread_pool.h"
#include "decoder/threads_built.h"
#include "output/mcu_layout.h"
#include "output/pixel_output.h"

namespace {

// Output pixels from which the threads gain, as for the decoder's pipeline.
constexpr uint64_t THREADED_PIXELS = 1 << 20;

// Blocks of a drawn MCU at most: four luma and two chroma.
constexpr int MCU_BLOCKS = 6;

uint32_t mcu_rows(const DecoderState& state)
{
    return state.block_rows / mcu_layout(state.image_type).luma_rows;
}

uint32_t mcu_columns(const DecoderState& state)
{
    return state.block_cols / mcu_layout(state.image_type).luma_columns;
}

// The cursor at which a row's first MCU is stored.
struct RowStart {
    int32_t x;
    int32_t y;
};

// One thread's output and MCU buffer (768 bytes), on lines of its own.
struct alignas(64) Drawer {
    OutputState output;
    alignas(64) int16_t mcu[MCU_BLOCKS * BLOCK_VALUES];
};

// The rows of one drawing on threads, each taken by the first thread free.
struct SharedRows {
    const RowDrawing* drawing = nullptr;
    const RowStart* starts = nullptr;
    uint32_t count = 0;
    std::atomic<uint32_t> next{0};
    std::atomic<uint32_t> done{0};
    std::atomic<bool> ended{false};
};

// The output copy of a drawing thread: progress is shown by after_row alone.
OutputState drawing_copy(const OutputState& output, int16_t* mcu_buffer)
{
    OutputState copy = output;
    copy.show_progress = nullptr;
    copy.mcu_buffer = mcu_buffer;
    return copy;
}

// Where each row that the drawing in order draws starts, and their count;
// `output` is moved on to where that drawing leaves it.
uint32_t plan_rows(const DecoderState& state, OutputState& output, RowStart* starts)
{
    const McuExtent extent = mcu_extent(state.image_type, state.size_mode);
    const uint32_t rows = mcu_rows(state);
    const uint32_t columns = mcu_columns(state);
    uint32_t count = 0;
    while (count < rows && !output.image_done) {
        starts[count++] = {output.out_x, output.out_y};
        for (uint32_t m = 0; m < columns && !output.image_done; ++m)
            advance_output_cursor(output, extent.width, extent.height);
    }
    return count;
}

// Draws the rows that this thread takes until none is left or the drawing
// has ended.
void draw_taken_rows(SharedRows& shared, Drawer& drawer)
{
    const RowDrawing& drawing = *shared.drawing;
    while (!shared.ended.load(std::memory_order_relaxed)) {
        const uint32_t row = shared.next.fetch_add(1, std::memory_order_relaxed);
        if (row >= shared.count)
            return;
        drawer.output.out_x = shared.starts[row].x;
        drawer.output.out_y = shared.starts[row].y;
        drawer.output.image_done = false;
        draw_mcu_row(*drawing.state, drawer.output, drawing.layout,
                     mcu_row_coefficients(drawing.planes, drawing.layout, row));
        shared.done.fetch_add(1, std::memory_order_relaxed);
        shared.done.notify_one();
    }
}

// Reports each row as the drawing threads finish it, once and in the count's
// order as the drawing in order does, so that progress comes row by row and
// a stop asked at any row ends the drawing. Returns false on a stop.
bool report_rows_done(SharedRows& shared)
{
    const RowDrawing& drawing = *shared.drawing;
    uint32_t reported = 0;
    while (reported + 1 < shared.count) {
        shared.done.wait(reported, std::memory_order_relaxed);
        const uint32_t done = shared.done.load(std::memory_order_relaxed);
        while (reported < done && reported + 1 < shared.count) {
            ++reported;
            if (!drawing.after_row(drawing.context, reported)) {
                shared.ended.store(true, std::memory_order_relaxed);
                return false;
            }
        }
    }
    return true;
}

bool draw_rows_in_order(const RowDrawing& drawing, OutputState& output)
{
    const DecoderState& state = *drawing.state;
    const uint32_t rows = mcu_rows(state);
    for (uint32_t m = 0; m < rows && !output.image_done; ++m) {
        draw_mcu_row(state, output, drawing.layout,
                     mcu_row_coefficients(drawing.planes, drawing.layout, m));
        if (!output.image_done && m + 1 < rows && !drawing.after_row(drawing.context, m + 1))
            return false;
    }
    return true;
}

bool draw_rows_on_threads(const RowDrawing& drawing, OutputState& output, unsigned threads)
{
    const DecoderState& state = *drawing.state;
    std::unique_ptr<RowStart[]> starts(new (std::nothrow) RowStart[mcu_rows(state)]);
    std::unique_ptr<Drawer[]> drawers(new (std::nothrow) Drawer[threads]);
    if (starts == nullptr || drawers == nullptr)
        return draw_rows_in_order(drawing, output);
    OutputState planned = drawing_copy(output, output.mcu_buffer);
    SharedRows shared;
    shared.drawing = &drawing;
    shared.starts = starts.get();
    shared.count = plan_rows(state, planned, starts.get());
    threads = std::clamp(threads, 1u, std::max(shared.count, 1u));
    for (unsigned i = 0; i < threads; ++i)
        drawers[i].output = drawing_copy(output, drawers[i].mcu);

    // The calling thread reports the rows while the threads draw them.
    PooledJob workers[MAX_DECODE_THREADS];
    unsigned started = 0;
    for (unsigned i = 0; i < threads && i < MAX_DECODE_THREADS; ++i) {
        Drawer& drawer = drawers[i];
        if (!start_pooled_job(workers[started],
                              [&shared, &drawer] { draw_taken_rows(shared, drawer); }))
            break;
        ++started;
    }
    if (started == 0)
        return draw_rows_in_order(drawing, output);
    const bool whole = report_rows_done(shared);
    for (unsigned i = 0; i < started; ++i)
        join_pooled_job(workers[i]);
    if (!whole)
        return false;
    output.out_x = planned.out_x;
    output.out_y = planned.out_y;
    output.image_done = planned.image_done;
    return true;
}

}  // namespace

unsigned drawing_threads(const DecoderState& state)
{
    const CodePaths& paths = state.request.paths;
    const uint64_t pixels = uint64_t{state.output.out_width} * state.output.out_height;
    if (!THREADS_BUILT || paths.mcu_loop == McuLoop::PLAIN ||
        (paths.mcu_loop == McuLoop::AUTOMATIC && pixels < THREADED_PIXELS))
        return 1;
    return std::clamp<unsigned>(paths.threads, 1, MAX_DECODE_THREADS);
}

bool draw_rows(const RowDrawing& drawing, OutputState& output, unsigned threads)
{
    if (threads <= 1)
        return draw_rows_in_order(drawing, output);
    return draw_rows_on_threads(drawing, output, threads);
}
