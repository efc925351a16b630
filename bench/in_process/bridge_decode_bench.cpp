// Decoding one page call as it arrives, by either transport: the body of a script message (ids,
// escaped command and arguments in one text) and a scheme request (its Tenon-Call header, URI
// and JSON body). The key is checked before either, so it is not part of the figure.

#include <benchmark/benchmark.h>

#include <string_view>

#include "allocation_counter.hpp"
#include "core/bridge_protocol.hpp"

namespace {

constexpr std::string_view message_body = R"(4711 4712 plugin%3Awindow%7Cset_title {"value":"Quorvanell"})";
constexpr std::string_view call_header = "00112233445566778899aabbccddeeff 4711 4712";
constexpr std::string_view scheme_uri = "tenon://call/plugin%3Awindow%7Cset_title";
constexpr std::string_view scheme_body = R"({"value":"Quorvanell"})";

void decode_message(benchmark::State& state) {
    const bench::AllocationsPerIteration allocations;
    for (auto _ : state) {
        auto parts = tenon::split_message_body(message_body);
        auto command = tenon::decode_command(parts->escaped_command);
        benchmark::DoNotOptimize(command);
        auto args = tenon::decode_arguments(parts->arguments);
        benchmark::DoNotOptimize(args);
    }
    allocations.report(state);
}
BENCHMARK(decode_message);

void decode_scheme_request(benchmark::State& state) {
    const bench::AllocationsPerIteration allocations;
    for (auto _ : state) {
        auto header = tenon::parse_call_header(call_header);
        benchmark::DoNotOptimize(header);
        auto command = tenon::decode_command(*tenon::requested_command(scheme_uri));
        benchmark::DoNotOptimize(command);
        auto args = tenon::decode_arguments(scheme_body);
        benchmark::DoNotOptimize(args);
    }
    allocations.report(state);
}
BENCHMARK(decode_scheme_request);

}  // namespace
