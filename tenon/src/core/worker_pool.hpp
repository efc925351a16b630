#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string_view>
#include <vector>

#include "tenon/thread.hpp"

namespace tenon {

// How many worker threads to start: the positive integer of TENON_WORKER_THREADS when it is
// one, else one per processor (at least one).
std::size_t worker_count(std::optional<std::string_view> setting, unsigned processors);

// One piece of work for the pool.
struct WorkerJob {
    // The job is dropped before it starts once this is stopped (its page has gone).
    std::stop_token page;
    // Gets a token that stops when `page` stops or the pool shuts down.
    std::move_only_function<void(std::stop_token)> run;
    // Runs on the worker in place of `run` when the job is dropped; may be empty.
    std::move_only_function<void()> dropped;
};

// The threads that run worker commands, fed from one queue.
class WorkerPool {
public:
    // `on_exit` runs on each worker as it ends, so that a waiting main thread wakes up.
    WorkerPool(std::size_t threads, std::move_only_function<void()> on_exit);
    // Waits for every worker, however long its job takes: a worker uses the pool to the end.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void submit(WorkerJob job);

    // Asks the running jobs to stop, drops the queued ones unrun, and waits up to `grace` for
    // the workers to end; true when all have ended and are joined. While any worker still
    // runs, `keep_main_going` is called over and over (a job may be waiting for the main
    // thread), so it must return now and then. Without it the caller just waits.
    bool shut_down(std::chrono::milliseconds grace, const std::function<void()>& keep_main_going = {});

private:
    void work();
    bool wait_for_workers(std::optional<std::chrono::steady_clock::time_point> deadline,
                          const std::function<void()>& keep_main_going);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<WorkerJob> queue_;
    std::stop_source stopping_;
    std::size_t running_ = 0;
    std::move_only_function<void()> on_exit_;
    std::vector<JoinHandle<void>> threads_;
};

}  // namespace tenon
