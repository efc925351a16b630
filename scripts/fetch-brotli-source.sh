#!/usr/bin/env bash
# Fetches Brotli's C sources from Debian's source package into build/sources/brotli, for the
# MinGW build, which has no Brotli package. The system's apt lists are left alone: a private
# apt state takes the main archive's stanza of the machine's own sources as deb-src. Does
# nothing when the sources are there.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
sources=$root/build/sources
[[ -f $sources/brotli/c/include/brotli/decode.h ]] && exit 0

state=$sources/apt-state
rm -rf "$state"
mkdir -p "$state/sources.list.d" "$state/lists/partial" "$state/cache/archives/partial"
# The first stanza of debian.sources is the main archive; the security archive's source pool
# has no brotli.
awk 'BEGIN { RS = ""; ORS = "\n\n" } NR == 1 { sub(/^Types:[^\n]*/, "Types: deb-src"); print }' \
  /etc/apt/sources.list.d/debian.sources >"$state/sources.list.d/main-source.sources"
apt_private=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$state/sources.list.d"
             -o "Dir::State::Lists=$state/lists" -o "Dir::Cache=$state/cache")
apt-get "${apt_private[@]}" -q update
download=$state/download
mkdir -p "$download"
(cd "$download" && apt-get "${apt_private[@]}" -q source --download-only brotli)
dsc=$(ls "$download"/brotli_*.dsc | head -n 1)
rm -rf "$sources/brotli.partial"
dpkg-source --no-check -x "$dsc" "$sources/brotli.partial" >/dev/null
mv "$sources/brotli.partial" "$sources/brotli"
rm -rf "$state"
echo "Brotli sources: $sources/brotli"
