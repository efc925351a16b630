#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

namespace bench {

// Calls of the global operator new (every form) on this thread so far.
std::uint64_t allocations_so_far();

// Counts from its making; `report` gives the benchmark an "allocs" figure per iteration.
class AllocationsPerIteration {
public:
    AllocationsPerIteration() : start_(allocations_so_far()) {}

    void report(benchmark::State& state) const {
        const auto made = static_cast<double>(allocations_so_far() - start_);
        state.counters["allocs"] = benchmark::Counter(made / static_cast<double>(state.iterations()));
    }

private:
    std::uint64_t start_;
};

}  // namespace bench
