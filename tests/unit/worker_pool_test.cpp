/*
 * Exercises WorkerPool, which runs submitted WorkerJobs on a fixed number of threads and hands
 * each job a stop_token. A job may carry a page token: if that page stops before the job starts,
 * its dropped callback runs instead; if it stops while the job runs, the job's own token is asked
 * to stop. shut_down asks running jobs to stop, drops queued ones unrun and calls an optional
 * callable while it waits. It returns false when the grace period runs out, yet the pool's
 * destructor still waits for its workers.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "core/worker_pool.hpp"

namespace tenon {
namespace {

using namespace std::chrono_literals;

// Long enough that a pool that should end never runs into it.
constexpr auto ample = std::chrono::minutes(1);

// A latch of a mutex and a condition: libstdc++'s Countdown can miss a wake-up where there
// is no futex (MinGW under Wine).
class Countdown {
public:
    explicit Countdown(int count) : count_(count) {}
    void count_down() {
        std::lock_guard lock(mutex_);
        // Notifies only when the count reaches zero. Extra count_down calls push it below zero,
        // which wait's "<= 0" check still accepts.
        if (--count_ == 0) reached_.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex_);
        // The predicate covers spurious wake-ups and a count that already reached zero before wait
        // was called.
        reached_.wait(lock, [&] { return count_ <= 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable reached_;
    int count_;
};

// Arguments come in a different order from WorkerJob's fields (page, run, dropped). The default
// page token has no stop state, so it can never stop, and dropped defaults to empty.
WorkerJob job(std::move_only_function<void(std::stop_token)> run, std::stop_token page = {},
              std::move_only_function<void()> dropped = {}) {
    return WorkerJob{std::move(page), std::move(run), std::move(dropped)};
}

TEST(WorkerPool, ShutDownAsksARunningJobToStopAndWaitsForIt) {
    WorkerPool pool(1, [] {});
    Countdown started(1);
    std::atomic<bool> saw_stop = false;
    pool.submit(job([&](std::stop_token cancel) {
        started.count_down();
        while (!cancel.stop_requested()) std::this_thread::yield();
        saw_stop = true;
    }));
    // Waiting here ensures the job is running rather than queued, so shut_down has to stop it
    // instead of dropping it.
    started.wait();
    EXPECT_TRUE(pool.shut_down(ample));
    EXPECT_TRUE(saw_stop);
}

TEST(WorkerPool, ShutDownDropsQueuedJobsUnrun) {
    WorkerPool pool(1, [] {});
    Countdown started(1);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> ran = 0;
    pool.submit(job([&](std::stop_token) {
        started.count_down();
        released.wait();
    }));
    // The single worker is blocked by the first job, so these five stay queued.
    for (int i = 0; i < 5; ++i) pool.submit(job([&](std::stop_token) { ++ran; }));
    started.wait();
    // Let the first job end only once the queue has been dropped.
    bool let_go = false;
    EXPECT_TRUE(pool.shut_down(ample, [&] {
        // std::exchange makes this fire only once, because setting a promise's value twice throws.
        if (!std::exchange(let_go, true)) release.set_value();
    }));
    EXPECT_EQ(ran, 0);
    pool.submit(job([&](std::stop_token) { ++ran; }));  // too late: nothing runs it
    EXPECT_EQ(ran, 0);
}

TEST(WorkerPool, AJobThatIgnoresItsStopOutlastsTheGraceAndIsNotWaitedFor) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> finished = false;
    {
        // Two workers, so one stays idle while the blocking job holds the other.
        WorkerPool pool(2, [] {});
        Countdown started(1);
        pool.submit(job([&](std::stop_token) {
            started.count_down();
            released.wait();
            finished = true;
        }));
        started.wait();
        // The job ignores its token, so a 1ms grace runs out and shut_down returns false without
        // waiting for it.
        EXPECT_FALSE(pool.shut_down(1ms));
        EXPECT_FALSE(finished);
        // The pool itself still waits for its workers before it goes.
        release.set_value();
    }
    // Only true once the destructor has joined the worker that was still running.
    EXPECT_TRUE(finished);
}

TEST(WorkerPool, AJobOfAPageThatHasGoneIsDroppedBeforeItStarts) {
    WorkerPool pool(1, [] {});
    Countdown started(1);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    pool.submit(job([&](std::stop_token) {
        started.count_down();
        released.wait();
    }));
    started.wait();

    // Each stop_source stands for a page, and its token goes with the job.
    std::stop_source gone_page, live_page;
    std::mutex mutex;
    std::vector<std::string> events;
    auto note = [&](std::string what) {
        std::lock_guard lock(mutex);
        events.push_back(std::move(what));
    };
    Countdown both_done(2);
    pool.submit(job([&](std::stop_token) { note("gone ran"); both_done.count_down(); }, gone_page.get_token(),
                    [&] { note("gone dropped"); both_done.count_down(); }));
    pool.submit(job([&](std::stop_token) { note("live ran"); both_done.count_down(); }, live_page.get_token(),
                    [&] { note("live dropped"); both_done.count_down(); }));
    // Both jobs are still queued behind the blocked job, so the worker later finds the gone page
    // stopped and calls dropped instead of run. The queue's order fixes the expected event order.
    gone_page.request_stop();
    release.set_value();
    // Either outcome counts down, so the wait ends whether a job ran or was dropped.
    both_done.wait();
    EXPECT_EQ(events, (std::vector<std::string>{"gone dropped", "live ran"}));
    EXPECT_TRUE(pool.shut_down(ample));
}

TEST(WorkerPool, ARunningJobIsAskedToStopWhenItsPageGoes) {
    WorkerPool pool(1, [] {});
    std::stop_source page;
    Countdown started(1);
    std::promise<void> stopped;
    pool.submit(job(
        [&](std::stop_token cancel) {
            started.count_down();
            while (!cancel.stop_requested()) std::this_thread::yield();
            stopped.set_value();
        },
        page.get_token()));
    started.wait();
    page.request_stop();
    stopped.get_future().wait();
    // The pool goes on serving other pages.
    std::promise<void> next;
    pool.submit(job([&](std::stop_token cancel) {
        // A page stop does not linger on the worker, so the next job's token is fresh.
        EXPECT_FALSE(cancel.stop_requested());
        next.set_value();
    }));
    next.get_future().wait();
    EXPECT_TRUE(pool.shut_down(ample));
}

TEST(WorkerPool, ShutDownServesTheMainThreadWhileAJobWaitsForIt) {
    std::mutex mutex;
    std::vector<std::move_only_function<void()>> posted;
    std::atomic<bool> finished = false;
    WorkerPool pool(2, [] {});
    Countdown started(1);
    pool.submit(job([&](std::stop_token) {
        std::promise<void> served;
        {
            std::lock_guard lock(mutex);
            posted.push_back([&served] { served.set_value(); });
        }
        started.count_down();
        // Only the callable given to shut_down runs the posted work, so shut_down returns true
        // only if it calls that callable while waiting.
        served.get_future().wait();
        finished = true;
    }));
    started.wait();
    EXPECT_TRUE(pool.shut_down(ample, [&] {
        std::vector<std::move_only_function<void()>> work;
        {
            std::lock_guard lock(mutex);
            // The work is swapped out under the lock and run outside it, so served is set without
            // holding the mutex.
            work.swap(posted);
        }
        for (auto& item : work) item();
    }));
    EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace tenon
