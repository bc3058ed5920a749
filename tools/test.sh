#!/usr/bin/env bash
# All set-up, then every test: native (sanitizers, and the proof of the kit
# tools/release.sh makes), short libFuzzer runs, the static proof of the 32-bit build,
# and the 64-bit build under Wine. Exits non-zero when anything failed.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
start=$(date +%s)
bash tools/setup.sh
bash tools/build.sh native fuzz win32 win64
bash tools/release.sh  # the kit, which the native preset's kit.* tests prove
status=0
for p in native fuzz win32 win64; do
  echo "== test $p"
  ctest --preset "$p" || status=1
done
bash tools/services.sh stop
echo "tests took $(( $(date +%s) - start )) s"
exit $status
