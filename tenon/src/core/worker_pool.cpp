#include "core/worker_pool.hpp"

#include <charconv>
#include <string>

namespace tenon {

std::size_t worker_count(std::optional<std::string_view> setting, unsigned processors) {
    if (setting) {
        std::size_t count = 0;
        auto [end, status] = std::from_chars(setting->data(), setting->data() + setting->size(), count);
        if (status == std::errc{} && end == setting->data() + setting->size() && count > 0) return count;
    }
    return processors > 0 ? processors : 1;
}

WorkerPool::WorkerPool(std::size_t threads, std::move_only_function<void()> on_exit)
    : on_exit_(std::move(on_exit)) {
    for (std::size_t index = 1; index <= threads; ++index) {
        auto builder = set_thread_name(ThreadBuilder{}, "tenon-worker-" + std::to_string(index));
        auto started = spawn_named_thread<void>(std::move(builder), [this] { work(); });
        // Fewer workers only make calls wait longer; with none at all they could not run.
        if (!started) {
            if (threads_.empty()) fatal("unable to create a worker thread: " + started.error().describe());
            break;
        }
        std::lock_guard lock(mutex_);
        ++running_;
        threads_.push_back(std::move(*started));
    }
}

WorkerPool::~WorkerPool() { shut_down(); }

void WorkerPool::submit(std::move_only_function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void WorkerPool::work() {
    for (;;) {
        std::move_only_function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) break;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        job();
    }
    {
        std::lock_guard lock(mutex_);
        --running_;
    }
    wake_.notify_all();
    on_exit_();
}

void WorkerPool::shut_down(const std::function<void()>& keep_main_going) {
    {
        std::unique_lock lock(mutex_);
        if (stopping_ && threads_.empty()) return;
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    if (keep_main_going) {
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                if (running_ == 0) break;
            }
            keep_main_going();
        }
    } else {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return running_ == 0; });
    }
    for (auto& thread : threads_) (void)join_thread(std::move(thread));
    threads_.clear();
}

}  // namespace tenon
