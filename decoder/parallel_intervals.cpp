#include "decoder/parallel_intervals.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

#include "decoder/interval_workers.h"
#include "decoder/marker_codes.h"
#include "decoder/scan_window.h"
#include "decoder/speculative_scan.h"
#include "output/pixel_output.h"

namespace {

// The file read ahead at a time: 384 input buffer fills. A round of the
// threads covers the data in it, so the threads wait for one another once
// every 384 KB; the window and its work copies take 0.8 MB. Twice as large
// a window measured no faster, and 512 fills no faster than 384 on 4 CPUs
// at 3 and 12 MP with and without restart intervals, for 0.3 MB more.
constexpr size_t WINDOW_CAPACITY = 384 * size_t{INPUT_BUFFER_SIZE};

// Blocks of each thread's batch: 32 KB, so that a thread's MCUs stay in its
// first-level cache until they are stored.
constexpr uint32_t CONTEXT_BATCH_BLOCKS = 256;

// Tasks per thread in a round, so that the threads finish close together.
constexpr uint32_t TASKS_PER_THREAD = 4;
// Chunks per thread of a speculative round.
constexpr unsigned CHUNKS_PER_THREAD = 2;

}  // namespace

struct ParallelIntervals {
    GlobalHandle memory = nullptr;  // the window, then each context's batch
    ScanWindow window;
    IntervalRound* round = nullptr;
    SpeculativeRound speculative;
    IntervalWorkers workers;
    bool scan_active = false;
    bool speculative_off = false;  // the scan's rest is decoded by the decoding thread
    uint32_t first_index = 0;      // the scan's interval that round.intervals[0] is
    uint32_t next = 0;             // the round's interval taken over next
};

namespace {

// What the threads' decodes read of the decoding thread's record: the scan,
// its tables and the output. The Huffman tables' symbol lists and step
// tables are shared; no one writes them during a scan.
void copy_scan_setup(DecoderState& to, const DecoderState& from)
{
    to.request = from.request;
    to.size_mode = from.size_mode;
    to.component_count = from.component_count;
    std::copy(std::begin(from.components), std::end(from.components), to.components);
    to.scan_component_count = from.scan_component_count;
    std::copy(std::begin(from.scan_components), std::end(from.scan_components), to.scan_components);
    std::copy(std::begin(from.quant_tables), std::end(from.quant_tables), to.quant_tables);
    for (int id = 0; id < HUFFMAN_TABLE_IDS; ++id) {
        const HuffmanTable& table = from.huffman_tables[id];
        HuffmanTable& copy = to.huffman_tables[id];
        copy.symbols = table.symbols;
        copy.total = table.total;
        std::copy(std::begin(table.max_code), std::end(table.max_code), copy.max_code);
        std::copy(std::begin(table.min_code), std::end(table.min_code), copy.min_code);
        std::copy(std::begin(table.first_index), std::end(table.first_index), copy.first_index);
        std::copy(std::begin(table.lookup), std::end(table.lookup), copy.lookup);
        copy.steps = table.steps;
    }
    to.transform_kernels = from.transform_kernels;
    to.output = from.output;
    to.output.window = nullptr;
    to.output.show_progress = nullptr;
}

// A marker in the window: the first 0xFF of its prefix, its code, and the
// byte after the code.
struct FoundMarker {
    uint64_t at;
    uint8_t code;
    uint64_t next;
};

// The first marker from `offset` on as the marker search finds it in the
// file's bytes: fill bytes 0xFF passed over, a stuffed pair FF 00 no marker.
// False when the window ends first.
bool find_marker(const ScanWindow& window, uint64_t offset, FoundMarker& marker)
{
    const uint8_t* const end = window.bytes + window.size;
    const uint8_t* p = window.bytes + (offset - window.first);
    for (;;) {
        p = static_cast<const uint8_t*>(std::memchr(p, MARKER_PREFIX, end - p));
        if (p == nullptr)
            return false;
        const uint8_t* code = p + 1;
        while (code < end && *code == MARKER_PREFIX)
            ++code;
        if (code == end)
            return false;
        if (*code != STUFFED_ZERO) {
            marker = {window.first + (p - window.bytes), *code,
                      window.first + (code + 1 - window.bytes)};
            return true;
        }
        p = code + 1;
    }
}

// Reads the window again from the reader's block on, and gives the threads
// the scan's setup. No task may be left.
void read_ahead(DecoderState& state, ParallelIntervals& parallel)
{
    fill_scan_window(state, parallel.window);
    for (unsigned i = 0; i < parallel.workers.context_count; ++i)
        copy_scan_setup(*parallel.workers.contexts[i].state, state);
}

// Plans the intervals from interval `index` at the reader's position, as far
// as the window holds them, the picture goes and the markers between them
// are the restart markers due, into runs for the threads; false when not
// one fits. The previous round must be done.
bool plan_round(DecoderState& state, ParallelIntervals& parallel, uint32_t index)
{
    IntervalRound& round = *parallel.round;
    IntervalWorkers& workers = parallel.workers;
    const ScanWindow& window = parallel.window;
    read_ahead(state, parallel);

    const uint32_t interval_mcus = state.restart_interval;
    const uint32_t full_intervals = state.scans.mcu_count / interval_mcus;
    const uint32_t remainder = state.scans.mcu_count % interval_mcus;
    const uint32_t intervals = full_intervals + (remainder != 0 ? 1 : 0);
    OutputState cursor = state.output;
    cursor.show_progress = nullptr;
    uint64_t position = input_position(state);
    uint32_t count = 0;
    uint32_t checkpoints = 0;
    uint64_t bytes = 0;
    for (uint32_t s = index; s < intervals && count < MAX_ROUND_INTERVALS; ++s) {
        FoundMarker marker;
        if (!find_marker(window, position, marker))
            break;
        const uint32_t mcus = s < full_intervals ? interval_mcus : remainder;
        PlannedInterval planned;
        planned.start = position;
        planned.end = marker.at;
        planned.work_start = static_cast<size_t>(position - window.first);
        planned.first_byte = window.bytes[planned.work_start];
        planned.out_x = cursor.out_x;
        planned.out_y = cursor.out_y;
        planned.first_checkpoint = checkpoints;
        OutputState after = cursor;
        plan_checkpoints(after, workers.extent, mcus, planned);
        if (checkpoints + planned.checkpoints > MAX_ROUND_CHECKPOINTS)
            break;
        cursor = after;
        checkpoints += planned.checkpoints;
        bytes += planned.end - planned.start;
        round.intervals[count++] = planned;
        const bool restart_due = marker.code == RST0 + s % RESTART_MARKERS;
        if (planned.decoded < mcus || !restart_due || marker.next == window.first + window.size)
            break;
        position = marker.next;
    }
    round.interval_count = count;
    parallel.first_index = index;
    parallel.next = 0;
    if (count == 0)
        return false;

    const uint32_t tasks = std::min(MAX_ROUND_TASKS, TASKS_PER_THREAD * workers.context_count);
    const uint64_t task_bytes = std::max<uint64_t>(1, (bytes + tasks - 1) / tasks);
    uint32_t task = 0;
    uint64_t taken = 0;
    round.tasks[0] = {};
    for (uint32_t i = 0; i < count; ++i) {
        PlannedInterval& planned = round.intervals[i];
        if (taken >= task_bytes * (task + 1) && task + 1 < tasks) {
            round.tasks[++task] = {};
            round.tasks[task].first = i;
        }
        planned.task = task;
        ++round.tasks[task].count;
        taken += planned.end - planned.start;
    }
    publish_round(workers, task + 1);
    return true;
}

// Takes the interval's decode over up to its checkpoint at which a stop
// request or the picture's end comes, or to its end: the cursor moved over
// the MCUs, the work copy's stuffed bytes given to the window up to the
// reader's byte, and the reader, the predictors and block_pos where the
// decoding thread's own decode would leave them.
uint32_t take_over(DecoderState& state, ParallelIntervals& parallel, const PlannedInterval& planned)
{
    const IntervalRound& round = *parallel.round;
    const McuExtent& extent = parallel.workers.extent;
    const IntervalCheckpoint* taken = nullptr;
    uint32_t mcus = 0;
    for (uint32_t c = 0; c < planned.checkpoints; ++c) {
        taken = &round.checkpoints[planned.first_checkpoint + c];
        for (; mcus < taken->mcus; ++mcus)
            advance_output_cursor(state.output, extent.width, extent.height);
        if (state.error_flag || state.output.image_done)
            break;
    }
    ScanWindow& window = parallel.window;
    const size_t from = static_cast<size_t>(planned.start - window.first);
    const size_t length = static_cast<size_t>(taken->position - planned.start) + 1;
    std::memcpy(window.bytes + from, window.work + planned.work_start, length);
    seek_input(state, window, taken->position);
    state.bit_mask = taken->bit_mask;
    state.byte_checked = taken->byte_checked;
    std::copy(taken->predictors, taken->predictors + state.component_count, state.dc_predictors);
    state.block_pos = state.output.mcu_buffer + parallel.workers.format.mcu_values;
    return mcus;
}

// Runs the threads over the chunks of the data from the reader's position
// on, and plans the chained pieces, at most `limit` MCUs; false when not one
// piece was found. No task may be left.
bool plan_speculative_round(DecoderState& state, ParallelIntervals& parallel, uint32_t limit)
{
    IntervalRound& round = *parallel.round;
    IntervalWorkers& workers = parallel.workers;
    SpeculativeRound& speculative = parallel.speculative;
    read_ahead(state, parallel);
    round.interval_count = 0;
    parallel.next = 0;
    if (!plan_chunks(state, speculative, CHUNKS_PER_THREAD * workers.context_count))
        return false;
    const uint32_t chunks = speculative.chunk_count;
    for (uint32_t i = 0; i < chunks; ++i)
        round.tasks[i] = {chunks - 1 - i, 1, TaskKind::CHUNK, false};
    publish_round(workers, chunks);
    wait_for_round(workers);
    const uint32_t pieces = chain_pieces(state, speculative, workers.extent, limit, round);
    publish_round(workers, pieces);
    return pieces > 0;
}

// Whether the piece starts where the decoding thread stands: reader,
// predictors and cursor. Each piece is then the decoding thread's own decode
// from there, however the chain that planned it went.
bool starts_here(const DecoderState& state, const PlannedInterval& piece)
{
    return piece.start == input_position(state) && piece.bit_mask == state.bit_mask &&
           piece.byte_checked == state.byte_checked &&
           std::equal(state.dc_predictors, state.dc_predictors + state.component_count,
                      piece.predictors) &&
           piece.out_x == state.output.out_x && piece.out_y == state.output.out_y;
}

// take_decoded_mcus of a scan without restart intervals: the next piece of
// the chained chunks, planning a round where none is left.
uint32_t take_speculative_piece(DecoderState& state, ParallelIntervals& parallel, uint32_t limit)
{
    if (parallel.speculative_off)
        return 0;
    IntervalRound& round = *parallel.round;
    const PlannedInterval* planned =
        parallel.next < round.interval_count ? &round.intervals[parallel.next] : nullptr;
    if (planned == nullptr || !starts_here(state, *planned)) {
        wait_for_round(parallel.workers);
        planned = plan_speculative_round(state, parallel, limit) ? &round.intervals[0] : nullptr;
        if (planned == nullptr || !starts_here(state, *planned)) {
            wait_for_round(parallel.workers);
            parallel.speculative_off = true;
            return 0;
        }
    }
    wait_for_task(parallel.workers, planned->task);
    if (!planned->clean) {
        wait_for_round(parallel.workers);
        parallel.next = round.interval_count;
        parallel.speculative_off = true;
        return 0;
    }
    ++parallel.next;
    return take_over(state, parallel, *planned);
}

// The plan of a frame's rounds, 450 KB, kept for the next frame's: for a
// small picture, faulting in a fresh one's pages took longer than the
// decode. A round writes every interval and checkpoint it reads, so a kept
// plan serves the next frame as it serves the frame's next round.
std::mutex spare_round_mutex;
IntervalRound* spare_round = nullptr;

IntervalRound* new_round()
{
    std::lock_guard lock(spare_round_mutex);
    if (spare_round == nullptr)
        return new (std::nothrow) IntervalRound;
    IntervalRound* round = std::exchange(spare_round, nullptr);
    round->interval_count = 0;
    round->task_count = 0;
    round->next_task = 0;
    return round;
}

void free_parallel_intervals(ParallelIntervals* parallel)
{
    {
        std::lock_guard lock(spare_round_mutex);
        if (spare_round == nullptr)
            spare_round = std::exchange(parallel->round, nullptr);
    }
    delete parallel->round;
    delete parallel;
}

bool seekable(FILE* file)
{
    return file != nullptr && fseeko(file, 0, SEEK_CUR) == 0;
}

}  // namespace

ParallelIntervals* start_parallel_intervals(DecoderState& state, unsigned threads,
                                            const BatchFormat& format, uint32_t batch_capacity)
{
    if (threads < 2 || !seekable(state.input_file))
        return nullptr;
    auto* parallel = new (std::nothrow) ParallelIntervals;
    if (parallel == nullptr)
        return nullptr;
    parallel->round = new_round();
    if (parallel->round == nullptr) {
        delete parallel;
        return nullptr;
    }
    IntervalWorkers& workers = parallel->workers;
    workers.round = parallel->round;
    workers.speculative = &parallel->speculative;
    parallel->speculative.window = &parallel->window;
    workers.window = &parallel->window;
    workers.format = format;
    const uint32_t mcu_blocks = format.mcu_values / BLOCK_VALUES;
    batch_capacity = std::clamp(CONTEXT_BATCH_BLOCKS / mcu_blocks, 1u, batch_capacity);
    workers.batch_capacity = batch_capacity;
    workers.extent = mcu_extent(state.image_type, state.size_mode);
    const size_t mcu_bytes = size_t{batch_capacity} * format.mcu_values * sizeof(int16_t);
    const size_t list_bytes =
        size_t{batch_capacity} * (format.mcu_values / BLOCK_VALUES) * sizeof(int16_t*);
    const size_t context_bytes = mcu_bytes + list_bytes;
    parallel->memory =
        global_alloc(window_bytes(WINDOW_CAPACITY) + size_t{threads} * context_bytes);
    uint8_t* memory = parallel->memory != nullptr ? global_lock(parallel->memory) : nullptr;
    for (unsigned i = 0; memory != nullptr && i < threads; ++i) {
        IntervalContext& context = workers.contexts[i];
        context.state = make_decoder_state();
        if (context.state == nullptr)
            break;
        uint8_t* own = memory + window_bytes(WINDOW_CAPACITY) + i * context_bytes;
        context.batch.mcus = reinterpret_cast<int16_t*>(own);
        context.batch.transforms = reinterpret_cast<int16_t**>(own + mcu_bytes);
        ++workers.context_count;
    }
    if (workers.context_count == threads) {
        place_scan_window(parallel->window, memory, WINDOW_CAPACITY);
        start_interval_threads(workers, threads);
        if (workers.thread_count > 0)
            return parallel;
    }
    global_free(parallel->memory);
    free_parallel_intervals(parallel);
    return nullptr;
}

void stop_parallel_intervals(DecoderState& state, ParallelIntervals* parallel)
{
    if (parallel == nullptr)
        return;
    stop_interval_threads(parallel->workers);
    // The file is left where the decode's reading stands. Its descriptor is
    // read directly, with nothing in the stream's own buffer.
    const off_t unread = state.ahead_end - state.ahead_pos;
    const int fd = fileno(state.input_file);
    if (unread > 0 && fd >= 0)
        lseek(fd, -unread, SEEK_CUR);
    else if (unread > 0)
        fseeko(state.input_file, -unread, SEEK_CUR);
    close_scan_window(state, parallel->window);
    global_free(parallel->memory);
    free_parallel_intervals(parallel);
}

void begin_parallel_scan(ParallelIntervals& parallel)
{
    parallel.scan_active = true;
    parallel.speculative_off = false;
    parallel.round->interval_count = 0;
    parallel.next = 0;
}

void end_parallel_scan(ParallelIntervals& parallel)
{
    wait_for_round(parallel.workers);
    publish_round(parallel.workers, 0);
    parallel.scan_active = false;
    parallel.round->interval_count = 0;
    parallel.next = 0;
}

uint32_t take_decoded_mcus(DecoderState& state, ParallelIntervals& parallel, uint32_t index,
                           uint32_t done, uint32_t count)
{
    if (!parallel.scan_active || state.error_flag || done == count)
        return 0;
    if (state.restart_interval == 0)
        return take_speculative_piece(state, parallel, count - done);
    if (done > 0)
        return 0;
    IntervalRound& round = *parallel.round;
    const PlannedInterval* next =
        parallel.next < round.interval_count ? &round.intervals[parallel.next] : nullptr;
    const bool planned_here = next != nullptr && parallel.first_index + parallel.next == index &&
                              next->start == input_position(state) &&
                              next->out_x == state.output.out_x &&
                              next->out_y == state.output.out_y;
    if (!planned_here) {
        wait_for_round(parallel.workers);
        if (!plan_round(state, parallel, index))
            return 0;
    }
    const PlannedInterval& planned = round.intervals[parallel.next];
    wait_for_task(parallel.workers, planned.task);
    if (!planned.clean) {
        // Decoded here, the interval ends the decode with the report due,
        // or goes on to a position no round planned for.
        wait_for_round(parallel.workers);
        parallel.next = round.interval_count;
        return 0;
    }
    ++parallel.next;
    return take_over(state, parallel, planned);
}
