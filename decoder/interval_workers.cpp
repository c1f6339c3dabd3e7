/*
 * Decodes a round of planned segments on several threads, which share one mutex, two condition
 * variables and the round's task list. A thread takes the lowest untaken task under the lock,
 * works on it unlocked in its own context, then sets the task's done flag and wakes the waiters.
 * The decoding thread joins in with context 0 whenever it waits for a task. The round must be set
 * before threads start, and its plan complete before publish_round, since a task may be taken at
 * once.
 */
#include "decoder/interval_workers.h"

#include <algorithm>
#include <cstring>

#include "decoder/block_decoder.h"
#include "decoder/decode_driver.h"
#include "decoder/speculative_scan.h"
#include "decoder/thread_pool.h"
#include "decoder/threads_built.h"

namespace {

// Decodes one interval's segment in `context` from a copy in the window's
// work bytes, storing its MCUs batch by batch, each batch ending at an MCU
// row's end at the latest.
void decode_interval(const IntervalWorkers& workers, IntervalContext& context, IntervalRound& round,
                     PlannedInterval& interval)
{
    const ScanWindow& window = *workers.window;
    const size_t start = static_cast<size_t>(interval.start - window.first);
    const size_t length = static_cast<size_t>(interval.end - interval.start);
    // The first byte comes with the plan: the decoding thread may be giving
    // the window that byte of the piece before.
    uint8_t* const copy = window.work + interval.work_start;
    // An empty segment must skip this: length - 1 would wrap to a huge size.
    if (length > 0) {
        copy[0] = interval.first_byte;
        std::memcpy(copy + 1, window.bytes + start + 1, length - 1);
    }

    DecoderState& state = *context.state;
    // The context serves one interval after another, so a failure left from the last one would end
    // this one at its first batch.
    state.error_flag = 0;
    state.input_buffer = copy;
    state.input_pos = copy;
    state.input_end = copy + length;
    // Makes refill_input report the end at the copy's last byte instead of reading the file into
    // the copy.
    state.input_eof = true;
    state.bit_mask = interval.bit_mask;
    state.byte_checked = interval.byte_checked;
    std::copy(std::begin(interval.predictors), std::end(interval.predictors), state.dc_predictors);
    state.output.out_x = interval.out_x;
    state.output.out_y = interval.out_y;

    const int32_t width = workers.extent.width;
    IntervalCheckpoint* checkpoint = &round.checkpoints[interval.first_checkpoint];
    uint32_t done = 0;
    while (done < interval.decoded) {
        // MCUs left in the row, rounded up: grid width 100, out_x 48 and width 16 give 67 / 16 =
        // 4. Checkpoints are taken only between batches, so a batch running past the row's end
        // would miss one that plan_checkpoints counted.
        const int64_t row_left =
            (int64_t{state.output.grid_width} - state.output.out_x + width - 1) / width;
        // At least 1, or the loop would never advance.
        const uint32_t count = static_cast<uint32_t>(
            std::min<int64_t>({int64_t{interval.decoded - done}, workers.batch_capacity,
                               std::max<int64_t>(row_left, 1)}));
        McuBatch& batch = context.batch;
        state.block_pos = batch.mcus;
        McuRun run = decode_mcu_run_coefficients(state, count, batch.transforms);
        // Leaves `clean` unset and this batch unstored; earlier batches and their checkpoints
        // stand.
        if (state.error_flag)
            return;
        batch.transform_count = static_cast<uint32_t>(run.due);
        batch.mcu_count = run.mcus;
        store_batch(workers.format, batch, state.output);
        done += count;
        // An interval that ends with its row meets both conditions but records one checkpoint, as
        // planned.
        if (state.output.out_x == 0 || done == interval.decoded) {
            checkpoint->position = interval.start + static_cast<uint64_t>(state.input_pos - copy);
            checkpoint->mcus = done;
            checkpoint->bit_mask = state.bit_mask;
            checkpoint->byte_checked = state.byte_checked;
            std::copy(std::begin(state.dc_predictors), std::end(state.dc_predictors),
                      checkpoint->predictors);
            ++checkpoint;
        }
    }
    interval.clean = true;
}

void run_task(IntervalWorkers& workers, IntervalContext& context, uint32_t task)
{
    IntervalRound& round = *workers.round;
    const IntervalTask& run = round.tasks[task];
    if (run.kind != TaskKind::INTERVALS) {
        search_chunk(workers, *context.state, context.batch, run.first);
        return;
    }
    // A failed interval does not stop the ones after it, as each sets up the reader afresh.
    for (uint32_t i = run.first; i < run.first + run.count; ++i)
        decode_interval(workers, context, round, round.intervals[i]);
}

// Under the lock: the next task not taken, marked taken; false when none.
bool take_task(IntervalRound& round, uint32_t& task)
{
    if (round.next_task >= round.task_count)
        return false;
    task = round.next_task++;
    return true;
}

// Runs a task taken under `lock`, which it releases meanwhile.
void run_taken_task(IntervalWorkers& workers, IntervalContext& context, uint32_t task,
                    std::unique_lock<std::mutex>& lock)
{
    lock.unlock();
    run_task(workers, context, task);
    lock.lock();
    // Set under the lock, so that a waiter cannot test the flag and then sleep through the
    // notification.
    workers.round->tasks[task].done = true;
    workers.task_done.notify_all();
}

void run_thread(IntervalWorkers& workers, IntervalContext& context)
{
    std::unique_lock lock(workers.mutex);
    for (;;) {
        uint32_t task = 0;
        // The predicate itself takes the task, so a thread woken too late for one just sleeps on.
        // `quit` is tested first and leaves untaken tasks untaken.
        workers.work_ready.wait(lock,
                                [&] { return workers.quit || take_task(*workers.round, task); });
        if (workers.quit)
            return;
        run_taken_task(workers, context, task, lock);
    }
}

}  // namespace

void plan_checkpoints(OutputState& cursor, const McuExtent& extent, uint32_t mcus,
                      PlannedInterval& interval)
{
    interval.decoded = 0;
    interval.checkpoints = 0;
    // With 3 MCUs to a row, 7 from a row's start give 3 checkpoints: after 3, 6 and 7. For 6 MCUs
    // there are 2.
    while (interval.decoded < mcus && !cursor.image_done) {
        advance_output_cursor(cursor, extent.width, extent.height);
        ++interval.decoded;
        if (cursor.out_x == 0)
            ++interval.checkpoints;
    }
    if (cursor.out_x != 0)
        ++interval.checkpoints;
}

void start_interval_threads(IntervalWorkers& workers, unsigned count)
{
    for (unsigned i = 1; THREADS_BUILT && i < count && i < workers.context_count; ++i) {
        IntervalContext& context = workers.contexts[i];
        // A failed start is no error: wait_for_task runs whatever tasks the other threads do not
        // take.
        if (!start_pooled_job(workers.threads[workers.thread_count],
                              [&workers, &context] { run_thread(workers, context); }))
            break;
        ++workers.thread_count;
    }
}

void stop_interval_threads(IntervalWorkers& workers)
{
    // Must precede `quit`, after which the threads take no more tasks.
    wait_for_round(workers);
    {
        std::lock_guard lock(workers.mutex);
        workers.quit = true;
    }
    workers.work_ready.notify_all();
    for (unsigned i = 0; i < workers.thread_count; ++i)
        join_pooled_job(workers.threads[i]);
    workers.thread_count = 0;
}

void publish_round(IntervalWorkers& workers, uint32_t task_count)
{
    {
        std::lock_guard lock(workers.mutex);
        // The done flags are not cleared here; one left true would let wait_for_task return before
        // its task has run.
        workers.round->task_count = task_count;
        workers.round->next_task = 0;
    }
    workers.work_ready.notify_all();
}

void wait_for_task(IntervalWorkers& workers, uint32_t task)
{
    std::unique_lock lock(workers.mutex);
    IntervalRound& round = *workers.round;
    while (!round.tasks[task].done) {
        uint32_t own = 0;
        // May run tasks other than the awaited one. Once none is left to take, the awaited one is
        // running on another thread, whose notification ends the sleep.
        if (take_task(round, own))
            run_taken_task(workers, workers.contexts[0], own, lock);
        else
            workers.task_done.wait(lock);
    }
}

void wait_for_round(IntervalWorkers& workers)
{
    for (uint32_t task = 0; task < workers.round->task_count; ++task)
        wait_for_task(workers, task);
}

void mark_starts_ready(IntervalWorkers& workers, bool& ready)
{
    {
        std::lock_guard lock(workers.mutex);
        ready = true;
    }
    // Starts share task_done with finished tasks, so each waiter tests its own condition again on
    // waking.
    workers.task_done.notify_all();
}

void wait_for_starts(IntervalWorkers& workers, const bool& ready)
{
    std::unique_lock lock(workers.mutex);
    // Takes no tasks meanwhile, unlike wait_for_task: the chunk that sets `ready` must have been
    // taken already or be taken by another thread.
    workers.task_done.wait(lock, [&] { return ready; });
}
