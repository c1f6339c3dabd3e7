// The threads that decode restart intervals side by side. Each interval's
// entropy-coded segment starts with the bit reader and the DC predictors
// reset, so a thread decodes it from its first byte, in a copy of its own,
// and stores its MCUs at the cursor planned for it. On the way it records
// the reader's state at every MCU row's end and at the interval's end, so
// that the decoding thread can take the interval over as if it had decoded
// it itself, and stop where its own decode would (a stop request at a
// progress call, the picture's end).
#pragma once

#include <condition_variable>
#include <mutex>

#include "decoder/decoder.h"
#include "decoder/mcu_batch.h"
#include "decoder/scan_window.h"
#include "decoder/thread_pool.h"

// The reader's state after an interval's first `mcus` MCUs.
struct IntervalCheckpoint {
    uint64_t position = 0;  // the current byte, as a file offset
    uint32_t mcus = 0;
    uint8_t bit_mask = 0;
    bool byte_checked = false;
    int16_t predictors[4] = {};
};

// One restart interval as planned, or a piece of a scan found by the
// speculative decoding (decoder/speculative_scan.h), and what its decode
// gave.
struct PlannedInterval {
    uint64_t start = 0;     // its segment's first byte
    uint64_t end = 0;       // the first byte of the marker after the segment
    size_t work_start = 0;  // where the window's work bytes hold its copy
    // The reader and the predictors at its first MCU: reset for an interval.
    uint8_t bit_mask = 0x80;
    bool byte_checked = false;
    uint8_t first_byte = 0;  // the current byte as the reader sees it
    int16_t predictors[4] = {};
    uint32_t decoded = 0;  // its MCUs up to the picture's end
    int32_t out_x = 0;     // the cursor at its first MCU
    int32_t out_y = 0;
    uint32_t first_checkpoint = 0;  // in the round's list
    uint32_t checkpoints = 0;       // one per MCU row's end, and one at the end
    uint32_t task = 0;
    bool clean = false;  // every MCU decoded without a report
};

// What a task does: decode and store a run of intervals, or search a chunk
// of the speculative decoding for the MCUs where it meets the next one.
enum class TaskKind : uint8_t {
    INTERVALS,
    CHUNK,
};

// A run of intervals that one thread decodes, or a chunk of a scan.
struct IntervalTask {
    uint32_t first = 0;
    uint32_t count = 0;
    TaskKind kind = TaskKind::INTERVALS;
    bool done = false;
};

struct SpeculativeRound;

constexpr uint32_t MAX_ROUND_INTERVALS = 4096;
constexpr uint32_t MAX_ROUND_CHECKPOINTS = 2 * MAX_ROUND_INTERVALS;
constexpr uint32_t MAX_ROUND_TASKS = 64;

// What one round of the decode hands the threads: the window's segments.
struct IntervalRound {
    PlannedInterval intervals[MAX_ROUND_INTERVALS];
    IntervalCheckpoint checkpoints[MAX_ROUND_CHECKPOINTS];
    IntervalTask tasks[MAX_ROUND_TASKS];
    uint32_t interval_count = 0;
    uint32_t task_count = 0;
    uint32_t next_task = 0;  // the first task not taken
};

// What a thread decodes with: a decoder record holding the scan's tables,
// and a batch of MCUs of its own.
struct IntervalContext {
    OwnedDecoderState state;
    McuBatch batch;
};

struct IntervalWorkers {
    std::mutex mutex;
    std::condition_variable work_ready;
    std::condition_variable task_done;
    bool quit = false;
    IntervalRound* round = nullptr;
    SpeculativeRound* speculative = nullptr;
    ScanWindow* window = nullptr;
    BatchFormat format = {};
    uint32_t batch_capacity = 0;  // MCUs of each context's batch
    McuExtent extent = {};
    IntervalContext contexts[MAX_DECODE_THREADS];  // the decoding thread's first
    unsigned context_count = 0;
    PooledJob threads[MAX_DECODE_THREADS - 1];
    unsigned thread_count = 0;
};

// Moves `cursor` over an interval's `mcus` MCUs, stopping at the picture's
// end, and sets how many of them the interval's decode reaches and how many
// checkpoints its thread records: one at each MCU row's end, one after the
// last MCU.
void plan_checkpoints(OutputState& cursor, const McuExtent& extent, uint32_t mcus,
                      PlannedInterval& interval);

// Starts `count` - 1 threads over contexts whose records and batches the
// caller has set up; the decoding thread takes context 0.
void start_interval_threads(IntervalWorkers& workers, unsigned count);
void stop_interval_threads(IntervalWorkers& workers);

// Gives the threads the round's first `task_count` tasks, planned while no
// task of an earlier round was left; the round and the window stay untouched
// but for the segments taken over until every task is done.
void publish_round(IntervalWorkers& workers, uint32_t task_count);
// Waits until the task is done, decoding tasks on this thread meanwhile.
void wait_for_task(IntervalWorkers& workers, uint32_t task);
// Waits until every task of the round is done.
void wait_for_round(IntervalWorkers& workers);

// A chunk's first MCUs, which the chunk before looks for, are recorded; the
// chunks' tasks are taken from the last on, so that the wait for them ends.
void mark_starts_ready(IntervalWorkers& workers, bool& ready);
void wait_for_starts(IntervalWorkers& workers, const bool& ready);
