#!/usr/bin/env bash
# Set up, build everything and run every test (unit and end-to-end); then the same tests again
# in a build with AddressSanitizer and UndefinedBehaviorSanitizer, and each fuzz target for a
# fixed number of inputs; then the Windows program, cross-built and tested under Wine. Any
# sanitizer report fails the run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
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
