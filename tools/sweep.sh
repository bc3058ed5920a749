#!/usr/bin/env bash
# The whole fault sweep: every failable call of every scenario failed in its own run
# (CI runs every scenario on a sample of the calls: tests/sweep/CMakeLists.txt). Ends with
# a line for each scenario and the total, also in build/win64/sweep/summary.txt.
#   bash tools/sweep.sh [scenario...]        (fault_sweep.exe --list names them)
# TORVIA_SWEEP_JOBS: runner processes a scenario uses at once (default: the processors).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash tools/setup.sh >/dev/null
bash tools/build.sh win64 >/dev/null
export TORVIA_SWEEP_FULL=1
export TORVIA_SWEEP_JOBS=${TORVIA_SWEEP_JOBS:-$(nproc)}
status=0
if [ $# -gt 0 ]; then
  pattern="^sweep\\.($(printf '%s\n' "$@" | sed 's/[.]/\\./g' | paste -sd'|'))\$|^sweep\\.summary\$"
  ctest --preset win64 -R "$pattern" --output-on-failure >/dev/null || status=1
  (cd build/win64/bin && ../../../tools/wine/run fault_sweep.exe --summary "$@") || status=1
else
  ctest --preset win64 -L sweep --output-on-failure >/dev/null || status=1
  cat build/win64/sweep/summary.txt
fi
bash tools/services.sh stop >/dev/null 2>&1 || true
exit $status
