// One access decision of the application's own access check, for the three kinds of answer a
// page call gets: granted, refused for the calling window's label, and a name with no grant.

#include <benchmark/benchmark.h>

#include <string_view>

#include "allocation_counter.hpp"
#include "context/build_shell_context.hpp"

namespace {

struct DecisionCase {
    std::string_view command, window;
};

constexpr DecisionCase granted{"plugin:app|version", "main"};
constexpr DecisionCase refused_label{"plugin:app|version", "settings"};
constexpr DecisionCase unknown_name{"plugin:app|no_such_command", "main"};

void access_decision(benchmark::State& state, DecisionCase call) {
    const tenon::ShellContext context = quorvanell::build_shell_context({});
    const tenon::CallerOrigin local = tenon::LocalOrigin{};
    const tenon::AccessRequest request{call.command, call.window, call.window, local};
    const bench::AllocationsPerIteration allocations;
    for (auto _ : state) {
        auto decision = context.access.decide(request);
        benchmark::DoNotOptimize(decision);
    }
    allocations.report(state);
}
BENCHMARK_CAPTURE(access_decision, granted, granted);
BENCHMARK_CAPTURE(access_decision, refused_label, refused_label);
BENCHMARK_CAPTURE(access_decision, unknown_name, unknown_name);

}  // namespace
