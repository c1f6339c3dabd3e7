// The worker threads of the pipelined MCU loop: the decoding thread hands
// them full batches through a bounded ring, and each worker transforms and
// stores a batch at the cursor recorded in it, into its own copy of the
// output state. Batches cover separate MCUs, so their stores touch separate
// pixels and may run in any order. The decoding thread moves its own cursor
// over each batch as the stores would; a worker whose output after storing a
// batch is not the one the decoding thread reached aborts the program: the
// two have parted, and the picture can no longer be trusted.
#pragma once

#include <condition_variable>
#include <mutex>

#include "decoder/decoder_state.h"
#include "decoder/mcu_batch.h"
#include "decoder/thread_pool.h"

// Batches of the ring at most: at least one being decoded, one per worker
// and one waiting.
constexpr unsigned MAX_BATCHES = MAX_DECODE_THREADS + 1;

struct McuWorkers {
    std::mutex mutex;
    std::condition_variable work_ready;
    std::condition_variable batch_free;
    bool quit = false;
    McuBatch* batches = nullptr;  // the ring, batch_count of them
    unsigned batch_count = 0;
    unsigned ready[MAX_BATCHES] = {};  // handed on, oldest first from ready_first
    unsigned ready_first = 0;
    unsigned ready_count = 0;
    unsigned free[MAX_BATCHES] = {};  // neither decoded into nor stored, oldest first
    unsigned free_first = 0;
    unsigned free_count = 0;
    unsigned pending = 0;  // handed on and not yet stored
    BatchFormat format = {};
    PooledJob threads[MAX_DECODE_THREADS - 1];
    unsigned thread_count = 0;
    OutputState outputs[MAX_DECODE_THREADS - 1];  // each worker's cursor and picture
};

// Starts up to `count` workers over the ring `batches` (every one free) with
// copies of `output`; false when not one could be started.
bool start_workers(McuWorkers& workers, unsigned count, McuBatch* batches, unsigned batch_count,
                   const BatchFormat& format, const OutputState& output);
// Ends the workers, each after the batches handed to it.
void stop_workers(McuWorkers& workers);

// Takes a free batch, waiting for a worker to free one.
unsigned take_free_batch(McuWorkers& workers);
// Hands a batch on to the workers, with the decoding thread's output after
// its MCUs.
void hand_on_batch(McuWorkers& workers, unsigned index, const OutputState& output_after);
// Waits until every batch handed on is stored.
void wait_for_workers(McuWorkers& workers);
