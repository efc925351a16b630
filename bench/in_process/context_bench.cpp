// The cost of building the application context: every fact of the application from constants,
// including the manifests, the grant table and the access check built from them.

#include <benchmark/benchmark.h>

#include "allocation_counter.hpp"
#include "context/build_shell_context.hpp"

namespace {

void build_shell_context(benchmark::State& state) {
    const bench::AllocationsPerIteration allocations;
    for (auto _ : state) {
        tenon::ShellContext context = quorvanell::build_shell_context({});
        benchmark::DoNotOptimize(context);
    }
    allocations.report(state);
}
BENCHMARK(build_shell_context)->Unit(benchmark::kMicrosecond);

}  // namespace
