/*
 * Circulates batch indices between the decoding thread and its workers. An index leaves the free
 * queue through take_free_batch, enters the ready queue through hand_on_batch, and returns once
 * run_worker has stored the batch. The mutex guards queues and counters; a batch's contents belong
 * to whichever thread holds its index, so they are used unlocked.
 */
#include "decoder/mcu_workers.h"

#include <cstdlib>

#include "decoder/threads_built.h"

namespace {

// A worker's copy of the decoding thread's output: progress is the decoding
// thread's alone.
OutputState worker_copy(const OutputState& output)
{
    OutputState copy = output;
    copy.show_progress = nullptr;
    return copy;
}

void run_worker(McuWorkers& workers, OutputState& output)
{
    std::unique_lock lock(workers.mutex);
    for (;;) {
        workers.work_ready.wait(lock, [&] { return workers.quit || workers.ready_count > 0; });
        // Quit alone does not end the loop: batches still queued are stored first.
        if (workers.ready_count == 0)
            return;
        unsigned index = workers.ready[workers.ready_first];
        workers.ready_first = (workers.ready_first + 1) % workers.batch_count;
        --workers.ready_count;
        lock.unlock();

        McuBatch& batch = workers.batches[index];
        output.out_x = batch.out_x;
        output.out_y = batch.out_y;
        store_batch(workers.format, batch, output);
        if (!(output == batch.output_after))
            std::abort();

        lock.lock();
        // With 4 batches, free_first 3 and free_count 2, the index goes to slot (3 + 2) % 4 = 1.
        // An index sits in one queue at most, so neither overflows.
        workers.free[(workers.free_first + workers.free_count) % workers.batch_count] = index;
        ++workers.free_count;
        // Lowered only after the store, unlike ready_count, so wait_for_workers also covers
        // batches in progress.
        --workers.pending;
        workers.batch_free.notify_all();
    }
}

}  // namespace

bool start_workers(McuWorkers& workers, unsigned count, McuBatch* batches, unsigned batch_count,
                   const BatchFormat& format, const OutputState& output)
{
    workers.batches = batches;
    workers.batch_count = batch_count;
    workers.format = format;
    workers.free_first = 0;
    workers.free_count = 0;
    for (unsigned i = 0; i < batch_count; ++i)
        workers.free[workers.free_count++] = i;
    for (unsigned i = 0; THREADS_BUILT && i < count && i < MAX_DECODE_THREADS - 1; ++i) {
        OutputState& own = workers.outputs[i];
        own = worker_copy(output);
        // The job keeps references to workers and own, so both must stay in place until
        // stop_workers has joined it.
        if (!start_pooled_job(workers.threads[i], [&workers, &own] { run_worker(workers, own); }))
            break;
        ++workers.thread_count;
    }
    return workers.thread_count > 0;
}

void stop_workers(McuWorkers& workers)
{
    {
        std::lock_guard lock(workers.mutex);
        workers.quit = true;
    }
    workers.work_ready.notify_all();
    for (unsigned i = 0; i < workers.thread_count; ++i)
        join_pooled_job(workers.threads[i]);
    workers.thread_count = 0;
}

unsigned take_free_batch(McuWorkers& workers)
{
    std::unique_lock lock(workers.mutex);
    workers.batch_free.wait(lock, [&] { return workers.free_count > 0; });
    unsigned index = workers.free[workers.free_first];
    workers.free_first = (workers.free_first + 1) % workers.batch_count;
    --workers.free_count;
    return index;
}

void hand_on_batch(McuWorkers& workers, unsigned index, const OutputState& output_after)
{
    // Written before the index is queued, while no worker can hold this batch; show_progress is
    // cleared to match the worker's own copy.
    workers.batches[index].output_after = worker_copy(output_after);
    {
        std::lock_guard lock(workers.mutex);
        unsigned last = (workers.ready_first + workers.ready_count) % workers.batch_count;
        workers.ready[last] = index;
        ++workers.ready_count;
        ++workers.pending;
    }
    workers.work_ready.notify_one();
}

void wait_for_workers(McuWorkers& workers)
{
    std::unique_lock lock(workers.mutex);
    workers.batch_free.wait(lock, [&] { return workers.pending == 0; });
}
