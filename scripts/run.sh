#!/usr/bin/env bash
# Installs what building and running the Linux program needs, builds the optimised program
# and starts it against the compiled-in studio endpoint.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh" run
cmake --preset release -S "$root" -DQUORVANELL_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build/release" --target quorvanell-studio
exec "$root/build/release/src/quorvanell-studio"
