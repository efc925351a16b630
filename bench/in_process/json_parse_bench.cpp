// Which JSON parser a page call's arguments deserve: nlohmann/json (what the commands take),
// Boost.JSON and simdjson, on the shapes that once stalled the UI for seconds, each just under
// the 8 MiB limit, and on a small call. Each figure is one parse and the freeing of what it
// made; simdjson reuses its parser's document, and is also shown building the nlohmann value
// the commands need. Freeing a nlohmann value of millions of small values is shown on its own.

#include <benchmark/benchmark.h>

#include <boost/json.hpp>
#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "allocation_counter.hpp"
#include "core/bridge_protocol.hpp"

namespace {

using nlohmann::json;

constexpr std::size_t limit = tenon::max_call_bytes;
constexpr std::size_t depth = tenon::max_argument_depth;

// {"a":[item,item,...]} as long as it stays within the limit.
std::string array_of(std::string_view item) {
    std::string text = R"({"a":[)";
    while (text.size() + item.size() + 3 <= limit) {
        text += item;
        text += ',';
    }
    text.back() = ']';
    text += '}';
    return text;
}

std::string many_keys() {
    // 110,000 keys of 64 characters.
    std::string text = "{";
    for (int key = 0; key < 110'000; ++key) {
        std::string name = "key" + std::to_string(key);
        name.resize(64, '_');
        text += '"' + name + "\":0,";
    }
    text.back() = '}';
    return text;
}

std::string one_string() { return R"({"a":")" + std::string(limit - 8, 'x') + R"("})"; }

const std::string& shape(int index) {
    static const std::string shapes[] = {
        R"({"value":"Quorvanell"})", array_of("0"), array_of("[]"), array_of("0.123456789012345"), many_keys(),
        one_string(),
    };
    return shapes[index];
}
constexpr const char* shape_names[] = {"small call", "zeros", "empty arrays", "floats", "110000 keys", "one string"};

// The large shapes in milliseconds, the small call in nanoseconds.
void name_shapes(benchmark::internal::Benchmark* bench) { bench->DenseRange(1, 5)->Unit(benchmark::kMillisecond); }
void name_small(benchmark::internal::Benchmark* bench) { bench->Arg(0); }

void label(benchmark::State& state) {
    const std::string& text = shape(static_cast<int>(state.range(0)));
    state.SetLabel(shape_names[state.range(0)]);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// What the shell runs today: nlohmann's parser with its depth check.
void nlohmann_parse(benchmark::State& state) {
    const std::string& text = shape(static_cast<int>(state.range(0)));
    const bench::AllocationsPerIteration allocations;
    for (auto _ : state) {
        auto args = tenon::decode_arguments(text);
        benchmark::DoNotOptimize(args);
    }
    allocations.report(state);
    label(state);
}
BENCHMARK(nlohmann_parse)->Apply(name_small);
BENCHMARK(nlohmann_parse)->Apply(name_shapes);

void nlohmann_free(benchmark::State& state) {
    const std::string& text = shape(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        json value = json::parse(text);
        state.ResumeTiming();
        value = nullptr;
        benchmark::ClobberMemory();
    }
    label(state);
}
// One string frees at once, and a small call costs less than the pause; neither is shown.
BENCHMARK(nlohmann_free)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

void boost_json_parse(benchmark::State& state) {
    const std::string& text = shape(static_cast<int>(state.range(0)));
    boost::json::parse_options options;
    options.max_depth = depth;
    const bench::AllocationsPerIteration allocations;
    for (auto _ : state) {
        boost::system::error_code error;
        boost::json::value value = boost::json::parse(text, error, {}, options);
        benchmark::DoNotOptimize(value);
    }
    allocations.report(state);
    label(state);
}
BENCHMARK(boost_json_parse)->Apply(name_small);
BENCHMARK(boost_json_parse)->Apply(name_shapes);

// One arena per parse: freeing is one release, but every value lives as long as the arena.
void boost_json_parse_into_arena(benchmark::State& state) {
    const std::string& text = shape(static_cast<int>(state.range(0)));
    boost::json::parse_options options;
    options.max_depth = depth;
    const bench::AllocationsPerIteration allocations;
    for (auto _ : state) {
        boost::json::monotonic_resource arena;
        boost::system::error_code error;
        boost::json::value value = boost::json::parse(text, error, &arena, options);
        benchmark::DoNotOptimize(value);
    }
    allocations.report(state);
    label(state);
}
BENCHMARK(boost_json_parse_into_arena)->Apply(name_small);
BENCHMARK(boost_json_parse_into_arena)->Apply(name_shapes);

// The value a command could use, built from simdjson's document.
json from_simdjson(simdjson::dom::element element) {
    switch (element.type()) {
        case simdjson::dom::element_type::ARRAY: {
            // A handle of its own: the result that get_array() returns goes at the end of the line.
            const simdjson::dom::array items = element.get_array().value_unsafe();
            json array = json::array();
            for (simdjson::dom::element item : items) array.push_back(from_simdjson(item));
            return array;
        }
        case simdjson::dom::element_type::OBJECT: {
            const simdjson::dom::object fields = element.get_object().value_unsafe();
            json object = json::object();
            for (auto field : fields) object[std::string(field.key)] = from_simdjson(field.value);
            return object;
        }
        case simdjson::dom::element_type::INT64: return element.get_int64().value_unsafe();
        case simdjson::dom::element_type::UINT64: return element.get_uint64().value_unsafe();
        case simdjson::dom::element_type::DOUBLE: return element.get_double().value_unsafe();
        case simdjson::dom::element_type::STRING: return std::string(element.get_string().value_unsafe());
        case simdjson::dom::element_type::BOOL: return element.get_bool().value_unsafe();
        case simdjson::dom::element_type::NULL_VALUE: return nullptr;
    }
    return nullptr;
}

void simdjson_parse(benchmark::State& state, bool into_nlohmann) {
    const std::string& text = shape(static_cast<int>(state.range(0)));
    const simdjson::padded_string padded(text);
    simdjson::dom::parser parser;
    if (parser.allocate(limit, depth) != simdjson::SUCCESS) return state.SkipWithError("no room for the parser");
    const bench::AllocationsPerIteration allocations;
    for (auto _ : state) {
        simdjson::dom::element document;
        if (parser.parse(padded).get(document) != simdjson::SUCCESS) return state.SkipWithError("did not parse");
        if (!into_nlohmann) {
            benchmark::DoNotOptimize(document);
            continue;
        }
        json value = from_simdjson(document);
        benchmark::DoNotOptimize(value);
    }
    allocations.report(state);
    label(state);
}
BENCHMARK_CAPTURE(simdjson_parse, document, false)->Apply(name_small);
BENCHMARK_CAPTURE(simdjson_parse, document, false)->Apply(name_shapes);
BENCHMARK_CAPTURE(simdjson_parse, into_nlohmann, true)->Apply(name_small);
BENCHMARK_CAPTURE(simdjson_parse, into_nlohmann, true)->Apply(name_shapes);

}  // namespace
