#!/usr/bin/env bash
# Benchmarks, each printing its figures and its ratios to baselines measured in the
# same run. Not part of the tests: figures are reported, never asserted.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash tools/setup.sh >/dev/null
bash tools/build.sh win64 >/dev/null
cd build/win64/bin
# Every benchmark program of the test build, or those named.
benches=("$@")
[ ${#benches[@]} -gt 0 ] || benches=(*_bench.exe)
for b in "${benches[@]}"; do
  echo "== $b"
  "$root/tools/wine-run" "$b" 2>&1 | tr -d '\r'
done
