/*
 * Keeps settle callbacks under increasing ids; the main thread runs one by id or abandons all on
 * close. Each callback is taken out under the lock and called only after the lock is released, so
 * a callback may call back into MainWaits.
 */
#include "core/main_waits.hpp"

#include <vector>

namespace tenon {

bool MainWaits::add(std::uint64_t& id, std::move_only_function<void(bool run)> settle) {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    id = next_id_++;
    waiting_.emplace(id, std::move(settle));
    return true;
}

void MainWaits::run(std::uint64_t id) {
    std::move_only_function<void(bool)> settle;
    {
        std::lock_guard lock(mutex_);
        auto found = waiting_.find(id);
        if (found == waiting_.end()) return;
        settle = std::move(found->second);
        waiting_.erase(found);
    }
    settle(true);
}

void MainWaits::close() {
    std::vector<std::move_only_function<void(bool)>> abandoned;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        for (auto& [id, settle] : waiting_) abandoned.push_back(std::move(settle));
        waiting_.clear();
    }
    for (auto& settle : abandoned) settle(false);
}

}  // namespace tenon
