#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_map>

namespace tenon {

// The workers waiting for work they handed to the main thread. Once the main thread stops
// serving, every wait is settled as abandoned, so that no worker waits for ever.
class MainWaits {
public:
    // `settle(true)` runs the work, `settle(false)` gives up on it; exactly one of them is
    // called, on the main thread. Nothing is registered, and false comes back, once closed.
    bool add(std::uint64_t& id, std::move_only_function<void(bool run)> settle);
    // The main thread's side of one wait; nothing happens if it was settled already.
    void run(std::uint64_t id);
    // Abandons every wait, now and from now on.
    void close();

private:
    std::mutex mutex_;
    bool closed_ = false;
    std::uint64_t next_id_ = 1;
    std::unordered_map<std::uint64_t, std::move_only_function<void(bool)>> waiting_;
};

}  // namespace tenon
