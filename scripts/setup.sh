#!/usr/bin/env bash
# Installs the Debian packages of the named lists that are missing: "run" for building and
# running the Linux program (scripts/debian-packages-run.txt), "test" for what the tests and
# benchmarks add (scripts/debian-packages-test.txt); no name means both. Does nothing when all
# are there.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

lists=("$@")
[[ ${#lists[@]} -gt 0 ]] || lists=(run test)
wanted=()
for list in "${lists[@]}"; do
  file=$here/debian-packages-$list.txt
  if [[ ! -f $file ]]; then
    echo "setup.sh: no package list \"$list\" (run or test)" >&2
    exit 2
  fi
  mapfile -t -O "${#wanted[@]}" wanted < <(grep -v -e '^#' -e '^[[:space:]]*$' "$file")
done

missing=()
for package in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$package")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  as_root=()
  [[ $(id -u) -eq 0 ]] || as_root=(sudo)
  echo "installing: ${missing[*]}"
  "${as_root[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q "${missing[@]}"
fi
