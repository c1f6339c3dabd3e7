/*
 * Hands jobs to detached threads and takes the threads back for reuse. Starting a job pops an idle
 * thread or creates one, then stores the work under that thread's own mutex; joining waits for
 * busy to clear and pushes the thread back. The pool's mutex guards just the idle list.
 */
#include "decoder/thread_pool.h"

#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

struct PooledThread {
    std::mutex mutex;
    std::condition_variable changed;
    std::function<void()> work;
    bool busy = false;  // work handed over and not yet returned
    PooledThread* next_idle = nullptr;
};

namespace {

struct Pool {
    std::mutex mutex;
    PooledThread* idle = nullptr;  // a list through next_idle
};

// Never destroyed, as its threads wait for work until the process ends.
Pool& pool()
{
    static Pool* const instance = new Pool;
    return *instance;
}

void serve(PooledThread& thread)
{
    std::unique_lock lock(thread.mutex);
    for (;;) {
        thread.changed.wait(lock, [&] { return thread.work != nullptr; });
        std::function<void()> work = std::move(thread.work);
        // A moved-from std::function is left unspecified, so it is emptied here or the wait could
        // pass again.
        thread.work = nullptr;
        lock.unlock();
        work();
        // Destroys the callable and its captures before busy clears, so they are gone when the
        // join returns.
        work = nullptr;
        lock.lock();
        thread.busy = false;
        thread.changed.notify_all();
    }
}

// An idle thread of the pool, or a new one; null when none could be started.
PooledThread* take_thread()
{
    {
        Pool& threads = pool();
        std::lock_guard lock(threads.mutex);
        if (PooledThread* thread = threads.idle) {
            threads.idle = thread->next_idle;
            return thread;
        }
    }
    auto* thread = new (std::nothrow) PooledThread;
    if (thread == nullptr)
        return nullptr;
    try {
        std::thread(serve, std::ref(*thread)).detach();
    } catch (const std::system_error&) {
        delete thread;
        return nullptr;
    }
    return thread;
}

}  // namespace

bool start_pooled_job(PooledJob& job, std::function<void()> work)
{
    job.thread = take_thread();
    if (job.thread == nullptr)
        return false;
    {
        std::lock_guard lock(job.thread->mutex);
        job.thread->work = std::move(work);
        // Set under the same lock as the work, so a join right after the start cannot find it
        // false and return early.
        job.thread->busy = true;
    }
    job.thread->changed.notify_all();
    return true;
}

void join_pooled_job(PooledJob& job)
{
    {
        std::unique_lock lock(job.thread->mutex);
        job.thread->changed.wait(lock, [&] { return !job.thread->busy; });
    }
    Pool& threads = pool();
    {
        std::lock_guard lock(threads.mutex);
        // Listed only after busy cleared, so the next taker gets a thread with no work pending.
        job.thread->next_idle = threads.idle;
        threads.idle = job.thread;
    }
    job.thread = nullptr;
}
