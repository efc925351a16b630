#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "tenon/thread.hpp"

namespace tenon {

// How many worker threads to start: the positive integer of TENON_WORKER_THREADS when it is
// one, else one per processor (at least one).
std::size_t worker_count(std::optional<std::string_view> setting, unsigned processors);

// The threads that run worker commands, fed from one queue.
class WorkerPool {
public:
    // `on_exit` runs on each worker as it ends, so that a waiting main thread wakes up.
    WorkerPool(std::size_t threads, std::move_only_function<void()> on_exit);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void submit(std::move_only_function<void()> job);

    // Lets the running jobs finish and drops the queued ones, then joins every worker. While
    // any worker still runs, `keep_main_going` is called over and over: a job may be waiting
    // for the main thread. Without it the caller just waits.
    void shut_down(const std::function<void()>& keep_main_going = {});

private:
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::move_only_function<void()>> queue_;
    bool stopping_ = false;
    std::size_t running_ = 0;
    std::move_only_function<void()> on_exit_;
    std::vector<JoinHandle<void>> threads_;
};

}  // namespace tenon
