#!/usr/bin/env bash
# Set up, build everything and run every test (unit and end-to-end).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
cmake --preset debug -S "$root"
cmake --build "$root/build/debug"
cd "$root/build/debug"
ctest --output-on-failure --no-tests=error -j "$(nproc)"
