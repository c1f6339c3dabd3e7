// The threads kept between decodes: a job's thread serves the next job once
// joined, jobs at once run on threads of their own, and a join returns only
// after the work has.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "decoder/thread_pool.h"

namespace {

TEST(ThreadPool, AJoinedJobsThreadServesTheNextJob)
{
    std::thread::id first;
    std::thread::id second;
    PooledJob job;
    ASSERT_TRUE(start_pooled_job(job, [&] { first = std::this_thread::get_id(); }));
    join_pooled_job(job);
    ASSERT_TRUE(start_pooled_job(job, [&] { second = std::this_thread::get_id(); }));
    join_pooled_job(job);
    EXPECT_NE(first, std::this_thread::get_id());
    EXPECT_EQ(first, second);
}

TEST(ThreadPool, JobsAtOnceRunSideBySideAndAJoinWaitsForTheWork)
{
    std::mutex mutex;
    std::condition_variable changed;
    int started = 0;
    std::atomic<int> met{0};
    // Each job waits until both have started: on one thread the two could
    // not meet. The wait is bounded so that such a fault fails the test.
    auto meet = [&] {
        std::unique_lock lock(mutex);
        ++started;
        changed.notify_all();
        if (changed.wait_for(lock, std::chrono::seconds(10), [&] { return started == 2; })) {
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ++met;
        }
    };
    PooledJob jobs[2];
    ASSERT_TRUE(start_pooled_job(jobs[0], meet));
    ASSERT_TRUE(start_pooled_job(jobs[1], meet));
    join_pooled_job(jobs[0]);
    join_pooled_job(jobs[1]);
    EXPECT_EQ(met, 2);
}

}  // namespace
