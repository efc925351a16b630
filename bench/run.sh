#!/usr/bin/env bash
# Builds the optimised program against a studio endpoint on 127.0.0.1, the baseline and the
# in-process benchmarks, runs them all and prints the results. Not part of the test command.
#   BENCH_PORT (47613)  BENCH_RUNS start-ups of each (10)  BENCH_CALLS round trips (2000)
#   BENCH_JOBS build jobs (4)  BENCH_CPUS cores of the web-engine runs (0-5)  BENCH_MEMORY_CAP_MIB growth that kills a hostile page's run (3072)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
port=${BENCH_PORT:-47613}
build=${BENCH_BUILD_DIR:-$root/build/bench}
"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVANELL_BUILD_BENCH=ON \
  -DQUORVANELL_BUILD_TESTS=OFF -DSTUDIO_ENDPOINT="http://127.0.0.1:$port" > /dev/null
cmake --build "$build" -j "${BENCH_JOBS:-4}"

echo "== in-process figures (median of 5 repetitions)"
"$build/bench/in_process_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_display_aggregates_only=true 2>&1 | grep -E -e '^-|^Benchmark|_median'
echo
echo "== web-engine figures, side by side with the bare WebKitGTK baseline"
# The system's interpreter: the X library of the harness is Debian's python3-xlib. The web
# engine runs on cores of their own, so that the in-process builds of others disturb them less.
pin=(taskset -c "${BENCH_CPUS:-0-5}")
"${pin[@]}" /usr/bin/python3 "$root/bench/web_engine_bench.py" --program "$build/src/quorvanell-studio" \
  --baseline "$build/bench/baseline/baseline-webview" --isolated "$build/bench/baseline/isolated-echo-webview" --port "$port" \
  --runs "${BENCH_RUNS:-10}" --calls "${BENCH_CALLS:-2000}"
echo
echo "== hostile pages: UI stall, memory growth, close to exit"
"${pin[@]}" /usr/bin/python3 "$root/bench/hostile_bench.py" --program "$build/src/quorvanell-studio" --port "$port" \
  --memory-cap-mib "${BENCH_MEMORY_CAP_MIB:-3072}"
