#!/usr/bin/env bash
# All set-up, then every test: native (sanitizers), short libFuzzer runs, the static
# proof of the 32-bit release build, the 64-bit build under Wine, and (with TORVIA_LANE32=1) the 32-bit
# test build in the 32-bit lane (an emulated machine; it builds its guest image once per
# machine). Exits non-zero when anything failed.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
start=$(date +%s)
bash tools/setup.sh
bash tools/build.sh native fuzz win32 win64 win32-tests
status=0
for p in native fuzz win32 win64; do
  echo "== test $p"
  ctest --preset "$p" || status=1
done
bash tools/services.sh stop
# The 32-bit lane runs when TORVIA_LANE32=1: its guest's 32-bit Wine prefix does not
# bake yet (docs/lane32.md, "State"), so by default the 32-bit test build is only compiled.
if [ "${TORVIA_LANE32:-0}" = 1 ]; then
  echo "== test 32-bit lane"
  lane_start=$(date +%s)
  bash tools/lane32/run.sh || status=1
  echo "32-bit lane took $(( $(date +%s) - lane_start )) s"
else
  echo "== 32-bit lane skipped (TORVIA_LANE32=1 runs it)"
fi
echo "tests took $(( $(date +%s) - start )) s"
exit $status
