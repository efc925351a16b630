// Decoding one page call as it arrives, on either transport: a script message (one JSON text
// with the envelope) and a scheme request (headers and a JSON body).

#include <benchmark/benchmark.h>

#include "allocation_counter.hpp"
#include "core/bridge_protocol.hpp"

namespace {

const tenon::InvokeKey key("00112233445566778899aabbccddeeff");

constexpr std::string_view message =
    R"({"cmd":"plugin:window|set_title","args":{"value":"Quorvanell"},"callback":4711,"error":4712,)"
    R"("key":"00112233445566778899aabbccddeeff"})";

void decode_message(benchmark::State& state) {
    const bench::AllocationsPerIteration allocations;
    for (auto _ : state) {
        auto decoded = tenon::decode_message_call(message, key);
        benchmark::DoNotOptimize(decoded);
    }
    allocations.report(state);
}
BENCHMARK(decode_message);

void decode_scheme_request(benchmark::State& state) {
    const tenon::SchemeCall request{
        .path = "/plugin%3Awindow%7Cset_title",
        .key = "00112233445566778899aabbccddeeff",
        .callback = "4711",
        .error = "4712",
        .body = R"({"value":"Quorvanell"})",
        .body_over_limit = false,
    };
    const bench::AllocationsPerIteration allocations;
    for (auto _ : state) {
        auto decoded = tenon::decode_scheme_call(request, key);
        benchmark::DoNotOptimize(decoded);
    }
    allocations.report(state);
}
BENCHMARK(decode_scheme_request);

}  // namespace
