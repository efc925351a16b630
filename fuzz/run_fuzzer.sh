#!/usr/bin/env bash
# Runs one fuzz target for a fixed number of inputs, starting from its seed corpus.
#   run_fuzzer.sh TARGET SEED_CORPUS RUNS
# New inputs and crash reproducers go to a fresh folder beside the target, never into the
# committed corpus. Any crash, leak or sanitizer report ends the run with a failure.
set -euo pipefail
target=$1 seeds=$2 runs=$3
work="$(dirname "$target")/$(basename "$target")-run"
rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
# A fixed seed makes a failure of the test command reproducible; FUZZ_SEED explores further.
exec "$target" -runs="$runs" -seed="${FUZZ_SEED:-1}" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" "$seeds"
