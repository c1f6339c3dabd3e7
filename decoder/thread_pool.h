// Threads kept from one decode to the next. A decode on threads hands each
// of its threads' loops to a thread of the pool, which runs it and then
// waits for the next, so that decodes one after another do not each start
// and end threads of their own: for a small picture that took longer than
// its decode.
#pragma once

#include <functional>

struct PooledThread;

// A loop running on a thread of the pool, until it is joined.
struct PooledJob {
    PooledThread* thread = nullptr;
};

// Runs `work` on an idle thread of the pool, or on a new one; false when
// none could be started.
bool start_pooled_job(PooledJob& job, std::function<void()> work);
// Waits until the job's work has returned; its thread goes back to the pool.
void join_pooled_job(PooledJob& job);
