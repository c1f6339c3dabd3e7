#include "decoder/speculative_scan.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "decoder/block_decoder.h"
#include "decoder/marker_codes.h"
#include "decoder/scan_window.h"
#include "output/pixel_output.h"

namespace {

// Data below which a round does not pay for the threads' start-up.
constexpr uint64_t MIN_ROUND_BYTES = 64 * 1024;
// MCUs decoded at once where no boundary needs looking at.
constexpr uint32_t RUN_MCUS = 32;

// Orders boundaries as the reading goes: by byte, by the bits taken of it,
// then the marker check made. Equal keys are equal reader states.
uint64_t reading_key(const ChunkBoundary& boundary)
{
    const auto taken = static_cast<uint64_t>(8 - std::bit_width(boundary.bit_mask));
    return boundary.position << 5 | taken << 1 | (boundary.byte_checked ? 1 : 0);
}

ChunkBoundary boundary_of(const DecoderState& state, const ChunkSearch& chunk, uint32_t mcus)
{
    ChunkBoundary boundary;
    boundary.position = chunk.start + static_cast<uint64_t>(state.input_pos - state.input_buffer);
    boundary.mcus = mcus;
    boundary.bit_mask = state.bit_mask;
    boundary.byte_checked = state.byte_checked;
    boundary.current_byte = state.input_pos < state.input_end ? *state.input_pos : 0;
    std::copy(std::begin(state.dc_predictors), std::end(state.dc_predictors), boundary.predictors);
    return boundary;
}

// The reader of `state` at `boundary` in the chunk's copy.
void resume_at(DecoderState& state, const ScanWindow& window, const ChunkSearch& chunk,
               const ChunkBoundary& boundary)
{
    uint8_t* copy = window.work + chunk.work_start;
    state.error_flag = 0;
    state.input_buffer = copy;
    state.input_pos = copy + (boundary.position - chunk.start);
    state.input_end = copy + (chunk.copy_end - chunk.start);
    state.input_eof = true;
    state.bit_mask = boundary.bit_mask;
    state.byte_checked = boundary.byte_checked;
    std::copy(std::begin(boundary.predictors), std::end(boundary.predictors), state.dc_predictors);
}

// Copies the chunk's bytes into its work bytes and puts the reader on its
// first boundary.
void open_chunk(DecoderState& state, const ScanWindow& window, const ChunkSearch& chunk)
{
    uint8_t* copy = window.work + chunk.work_start;
    std::memcpy(copy, window.bytes + (chunk.start - window.first), chunk.copy_end - chunk.start);
    copy[0] = chunk.first.current_byte;
    resume_at(state, window, chunk, chunk.first);
}

// Decodes `count` MCUs and drops them; false after a report.
bool decode_and_drop(DecoderState& state, McuBatch& batch, uint32_t count)
{
    state.block_pos = batch.mcus;
    drop_mcu_run(state, count, batch.transforms);
    return state.error_flag == 0;
}

void record_starts(ChunkSearch& chunk, DecoderState& state, const ScanWindow& window,
                   McuBatch& batch)
{
    open_chunk(state, window, chunk);
    chunk.starts[0] = chunk.first;
    chunk.start_count = 1;
    while (chunk.start_count <= SYNC_START_MCUS && decode_and_drop(state, batch, 1)) {
        chunk.starts[chunk.start_count] = boundary_of(state, chunk, chunk.start_count);
        ++chunk.start_count;
    }
}

// Decodes the chunk on from its last start (from its first, for the first
// chunk) until a boundary past the next chunk's start is one of that
// chunk's starts, a report, or the copy's end.
void search_from_starts(IntervalWorkers& workers, ChunkSearch& chunk, const ChunkSearch* next,
                        DecoderState& state, const ScanWindow& window, McuBatch& batch)
{
    chunk.met = false;
    if (chunk.start_count == 0) {
        open_chunk(state, window, chunk);
        chunk.last = chunk.first;
    } else {
        chunk.last = chunk.starts[chunk.start_count - 1];
        // The start met a report: no boundary past it is known.
        if (chunk.start_count <= SYNC_START_MCUS)
            return;
        resume_at(state, window, chunk, chunk.last);
    }
    ChunkBoundary at = chunk.last;
    uint32_t index = 0;
    for (;;) {
        if (next != nullptr && at.position >= next->start) {
            if (index == 0)
                wait_for_starts(workers, next->starts_ready);
            const uint64_t key = reading_key(at);
            while (index < next->start_count && reading_key(next->starts[index]) < key)
                ++index;
            if (index == next->start_count)
                return;
            if (reading_key(next->starts[index]) == key) {
                chunk.met = true;
                chunk.met_index = index;
                chunk.met_at = at;
                return;
            }
        }
        uint32_t count = RUN_MCUS;
        if (next != nullptr) {
            const uint64_t read = std::max<uint64_t>(1, at.position - chunk.start);
            const uint64_t per_mcu = std::max<uint64_t>(1, read / std::max<uint32_t>(1, at.mcus));
            const uint64_t left = next->start > at.position ? next->start - at.position : 0;
            count = static_cast<uint32_t>(std::clamp<uint64_t>(left / (2 * per_mcu), 1, RUN_MCUS));
        }
        count = std::min(count, workers.batch_capacity);
        if (!decode_and_drop(state, batch, count))
            return;
        at = boundary_of(state, chunk, at.mcus + count);
        chunk.last = at;
    }
}

}  // namespace

bool plan_chunks(const DecoderState& state, SpeculativeRound& round, unsigned chunks)
{
    const ScanWindow& window = *round.window;
    const uint64_t start = input_position(state);
    const uint8_t* const bytes = window.bytes;
    const uint8_t* const end = bytes + window.size;
    // The data ends at its first marker; a stuffed pair is none.
    const uint8_t* p = bytes + (start - window.first);
    for (;;) {
        p = static_cast<const uint8_t*>(std::memchr(p, MARKER_PREFIX, end - p));
        if (p == nullptr || p + 1 == end || p[1] != STUFFED_ZERO)
            break;
        p += 2;
    }
    round.data_end = p == nullptr ? window.first + window.size : window.first + (p - bytes);
    // Where the paths ask for threads whatever the picture, the smallest
    // scan is cut up too, so that the tests and the fuzzer reach this code.
    const uint64_t least = state.request.paths.mcu_loop == McuLoop::PIPELINED ? 1 : MIN_ROUND_BYTES;
    const uint64_t length = round.data_end - start;
    if (length < least)
        return false;
    chunks = std::clamp(chunks, 1u, MAX_CHUNKS);
    round.chunk_count = 0;
    for (uint64_t at = start; at < round.data_end && round.chunk_count < chunks;) {
        const unsigned i = round.chunk_count++;
        ChunkSearch& chunk = round.chunks[i];
        chunk = {};
        chunk.start = at;
        // A chunk does not begin on the second byte of a stuffed pair.
        uint64_t next = std::max(at + 1, start + length * (i + 1) / chunks);
        while (next < round.data_end && bytes[next - 1 - window.first] == MARKER_PREFIX)
            ++next;
        chunk.end = std::min(next, round.data_end);
        chunk.copy_end = std::min(round.data_end, chunk.end + CHUNK_OVERLAP);
        chunk.work_start = static_cast<size_t>(chunk.start - window.first) + i * CHUNK_OVERLAP;
        chunk.first.position = chunk.start;
        chunk.first.current_byte = bytes[chunk.start - window.first];
        at = chunk.end;
    }
    ChunkBoundary& first = round.chunks[0].first;
    first.bit_mask = state.bit_mask;
    first.byte_checked = state.byte_checked;
    first.current_byte = *state.input_pos;
    std::copy(std::begin(state.dc_predictors), std::end(state.dc_predictors), first.predictors);
    return true;
}

void search_chunk(IntervalWorkers& workers, DecoderState& state, McuBatch& batch, uint32_t chunk)
{
    SpeculativeRound& round = *workers.speculative;
    ChunkSearch& search = round.chunks[chunk];
    if (chunk > 0) {
        record_starts(search, state, *round.window, batch);
        mark_starts_ready(workers, search.starts_ready);
    }
    const ChunkSearch* next = chunk + 1 < round.chunk_count ? &round.chunks[chunk + 1] : nullptr;
    search_from_starts(workers, search, next, state, *round.window, batch);
}

uint32_t chain_pieces(const DecoderState& state, const SpeculativeRound& speculative,
                      const McuExtent& extent, uint32_t limit, IntervalRound& round)
{
    OutputState cursor = state.output;
    cursor.show_progress = nullptr;
    uint32_t pieces = 0;
    uint32_t checkpoints = 0;
    uint32_t mcus = 0;
    // Where the chunk's true MCUs begin, in its decode's counting, and the
    // true predictors there.
    ChunkBoundary entry = speculative.chunks[0].first;
    int16_t predictors[4];
    std::copy(std::begin(entry.predictors), std::end(entry.predictors), predictors);
    for (uint32_t i = 0; i < speculative.chunk_count && mcus < limit; ++i) {
        const ChunkSearch& chunk = speculative.chunks[i];
        const ChunkBoundary& exit = chunk.met ? chunk.met_at : chunk.last;
        if (exit.mcus <= entry.mcus)
            break;
        PlannedInterval piece;
        piece.start = entry.position;
        piece.end = std::min(chunk.copy_end, exit.position + 64);
        piece.work_start = chunk.work_start + static_cast<size_t>(entry.position - chunk.start);
        piece.bit_mask = entry.bit_mask;
        piece.byte_checked = entry.byte_checked;
        piece.first_byte = entry.current_byte;
        std::copy(std::begin(predictors), std::end(predictors), piece.predictors);
        piece.out_x = cursor.out_x;
        piece.out_y = cursor.out_y;
        piece.first_checkpoint = checkpoints;
        piece.task = pieces;
        const uint32_t wanted = std::min(exit.mcus - entry.mcus, limit - mcus);
        OutputState after = cursor;
        plan_checkpoints(after, extent, wanted, piece);
        if (checkpoints + piece.checkpoints > MAX_ROUND_CHECKPOINTS || pieces == MAX_ROUND_TASKS)
            break;
        cursor = after;
        checkpoints += piece.checkpoints;
        mcus += piece.decoded;
        round.intervals[pieces] = piece;
        round.tasks[pieces] = {pieces, 1, TaskKind::INTERVALS, false};
        ++pieces;
        if (!chunk.met || piece.decoded < exit.mcus - entry.mcus)
            break;
        for (int c = 0; c < 4; ++c)
            predictors[c] = static_cast<int16_t>(predictors[c] + chunk.met_at.predictors[c] -
                                                 entry.predictors[c]);
        entry = speculative.chunks[i + 1].starts[chunk.met_index];
    }
    round.interval_count = pieces;
    return pieces;
}
