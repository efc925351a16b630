/*
 * Runs jobs on a fixed set of named threads that share one deque guarded by a mutex and a
 * condition variable. submit queues a job and wakes one worker; each worker loops in work,
 * dropping jobs whose page token has stopped and running the rest with a token that stops when
 * either the page or the pool stops. shut_down and the destructor both raise the pool's stop,
 * discard the queue unrun, and wait in wait_for_workers until running_ reaches zero before joining
 * the threads.
 */
#include "core/worker_pool.hpp"

#include <charconv>
#include <string>

namespace tenon {

std::size_t worker_count(std::optional<std::string_view> setting, unsigned processors) {
    if (setting) {
        std::size_t count = 0;
        auto [end, status] = std::from_chars(setting->data(), setting->data() + setting->size(), count);
        // The setting counts only when it is wholly a positive decimal: "8" gives 8, while "0",
        // "8x", "-2" or "" fall back to the processor count, and zero processors becomes 1.
        if (status == std::errc{} && end == setting->data() + setting->size() && count > 0) return count;
    }
    return processors > 0 ? processors : 1;
}

namespace {

// Stops its own token when either of two others stops; lives as long as the job runs.
class EitherStop {
public:
    // Both callbacks forward into source_, so a stop on either token reaches token(); a token
    // already stopped at construction stops source_ at once.
    EitherStop(const std::stop_token& first, const std::stop_token& second)
        : from_first_(first, Forward{&source_}), from_second_(second, Forward{&source_}) {}
    std::stop_token token() const { return source_.get_token(); }

private:
    struct Forward {
        std::stop_source* into;
        void operator()() const { into->request_stop(); }
    };
    std::stop_source source_;
    std::stop_callback<Forward> from_first_;
    std::stop_callback<Forward> from_second_;
};

}  // namespace

WorkerPool::WorkerPool(std::size_t threads, std::move_only_function<void()> on_exit)
    : on_exit_(std::move(on_exit)) {
    // Threads are numbered from 1, giving names tenon-worker-1, tenon-worker-2 and so on.
    for (std::size_t index = 1; index <= threads; ++index) {
        auto builder = set_thread_name(ThreadBuilder{}, "tenon-worker-" + std::to_string(index));
        auto started = spawn_named_thread<void>(std::move(builder), [this] { work(); });
        // Fewer workers only make calls wait longer; with none at all they could not run.
        if (!started) {
            if (threads_.empty()) fatal("unable to create a worker thread: " + started.error().describe());
            break;
        }
        // running_ is shared with the workers, which lower it under the same mutex as they leave.
        std::lock_guard lock(mutex_);
        ++running_;
        threads_.push_back(std::move(*started));
    }
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_.request_stop();
        // Jobs cleared here are discarded without their dropped callbacks being called.
        queue_.clear();
    }
    wake_.notify_all();
    // With no deadline and no callback this blocks on wake_ until every worker has left, then
    // joins them.
    wait_for_workers(std::nullopt, {});
}

void WorkerPool::submit(WorkerJob job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_.stop_requested()) return;
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void WorkerPool::work() {
    const std::stop_token pool_stop = stopping_.get_token();
    for (;;) {
        WorkerJob job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return pool_stop.stop_requested() || !queue_.empty(); });
            // A stop request ends the worker even while jobs remain queued; whoever requested the
            // stop clears them.
            if (pool_stop.stop_requested()) break;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        if (job.page.stop_requested()) {
            // A dropped job gets its dropped callback on this worker in place of run, and the
            // worker moves on to the next job.
            if (job.dropped) job.dropped();
            continue;
        }
        EitherStop cancel(job.page, pool_stop);
        job.run(cancel.token());
    }
    {
        std::lock_guard lock(mutex_);
        // Lowering running_ and notifying wakes a wait_for_workers blocked on wake_, and on_exit_
        // then alerts a main thread that polls instead.
        --running_;
    }
    wake_.notify_all();
    on_exit_();
}

bool WorkerPool::shut_down(std::chrono::milliseconds grace, const std::function<void()>& keep_main_going) {
    std::deque<WorkerJob> unrun;
    {
        std::lock_guard lock(mutex_);
        stopping_.request_stop();
        unrun.swap(queue_);
    }
    wake_.notify_all();
    // Outside the lock: a job's captures may take their time to go.
    unrun.clear();
    return wait_for_workers(std::chrono::steady_clock::now() + grace, keep_main_going);
}

bool WorkerPool::wait_for_workers(std::optional<std::chrono::steady_clock::time_point> deadline,
                                  const std::function<void()>& keep_main_going) {
    auto all_ended = [this] { return running_ == 0; };
    auto past_deadline = [&] { return deadline && std::chrono::steady_clock::now() >= *deadline; };
    // With keep_main_going the loop checks running_ under the lock and calls it between checks,
    // returning false once the deadline passes; without it the thread sleeps on wake_, which each
    // leaving worker notifies.
    if (keep_main_going) {
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                if (all_ended()) break;
            }
            if (past_deadline()) return false;
            keep_main_going();
        }
    } else {
        std::unique_lock lock(mutex_);
        if (deadline) {
            if (!wake_.wait_until(lock, *deadline, all_ended)) return false;
        } else {
            wake_.wait(lock, all_ended);
        }
    }
    // Every worker has left its loop, so the joins are short.
    for (auto& thread : threads_) (void)join_thread(std::move(thread));
    threads_.clear();
    return true;
}

}  // namespace tenon
