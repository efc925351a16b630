#!/usr/bin/env bash
# Installs what the run command does and what the tests add, fetches Brotli's sources for the
# Windows build, builds everything and runs every test (unit and end-to-end); then the same
# tests again in a build with AddressSanitizer and UndefinedBehaviorSanitizer, and each fuzz
# target for a fixed number of inputs; then the Windows program, cross-built and tested under
# Wine. Every build treats warnings as errors, and any sanitizer report fails the run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh" run test
"$root/scripts/fetch-brotli-source.sh"
cmake --preset debug -S "$root" -DQUORVANELL_WINDOWS_RESOURCES=ON
cmake --build "$root/build/debug"
cd "$root/build/debug"
ctest --output-on-failure --no-tests=error -j "$(nproc)"

cd "$root"
# Under ASan, malloc is the sanitizer's, which reports an impossible size itself before our
# out-of-memory line can; that one test stays with the debug build.
cmake --preset asan
cmake --build --preset asan
ctest --preset asan -j "$(nproc)"

cmake --preset fuzz
cmake --build --preset fuzz
ctest --preset fuzz -j "$(nproc)"

cmake --preset windows
cmake --build --preset windows
ctest --preset windows -j "$(nproc)"
