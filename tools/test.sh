#!/usr/bin/env bash
# All set-up, then every test: native (sanitizers, and the proof of the kit
# tools/release.sh makes), short libFuzzer runs, the static proof of the 32-bit build,
# the 64-bit build under Wine, and the 32-bit test build with the kit's 32-bit binaries in
# the 32-bit lane (an emulated machine; TORVIA_LANE32=0 leaves it out). Exits non-zero
# when anything failed. Prints how long each phase took.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
start=$(date +%s)
took() { echo "== $1 took $(( $(date +%s) - $2 )) s"; }
t=$(date +%s); bash tools/setup.sh; took setup "$t"
t=$(date +%s); bash tools/build.sh native fuzz win32 win64 release-win32 release-win64 win32-tests; took builds "$t"
bash tools/release.sh  # the kit (from the release builds above), which the kit.* tests prove
# Every preset's tests at once, each into its own log, shown in order as each ends: the
# Wine tests take longest (their window tests share one display, one at a time), and the
# others use the processor meanwhile.
t=$(date +%s)
source tools/wine-env.sh
server_dir=$(torvia_wineserver_dir)
server_socket=$(stat -c %Y "$server_dir/socket" 2>/dev/null || echo none)
presets=(native fuzz win32 win64)
pids=()
for p in "${presets[@]}"; do
  ( s=$(date +%s); bash tools/ctest-once-more.sh "$p" >"build-$p.test.log" 2>&1 && r=0 || r=$?; took "test $p" "$s" >>"build-$p.test.log"; exit $r ) &
  pids+=($!)
done
status=0
for i in "${!presets[@]}"; do
  wait "${pids[$i]}" || status=1
  echo "== test ${presets[$i]}"
  cat "build-${presets[$i]}.test.log" && rm -f "build-${presets[$i]}.test.log"
done
took tests "$t"
# Wine's own server ending in the middle of the run leaves the programs connected to it
# hanging (their tests time out; tools/ctest-once-more.sh runs those once more): say so,
# with where it stopped when it left a core.
if [ "$(stat -c %Y "$server_dir/socket" 2>/dev/null || echo none)" != "$server_socket" ]; then
  echo "== the checkout's wineserver was started again during the tests (its socket: $(stat -c %y "$server_dir/socket" 2>/dev/null))"
fi
if [ -s "$server_dir/core" ]; then
  echo "== the wineserver crashed; its core: $server_dir/core"
  gdb -batch -ex bt /usr/lib/wine/wineserver64 "$server_dir/core" 2>/dev/null | tail -20
fi
bash tools/services.sh stop
# The 32-bit lane, after the 64-bit suite: its emulated machine takes both cores. About
# 4.5 minutes with the guest image cached; a machine without the image builds it first
# (about 30 minutes, once: it is kept in /var/cache/torvia-lane32; docs/lane32.md).
if [ "${TORVIA_LANE32:-1}" != 0 ]; then
  echo "== test 32-bit lane"
  lane_start=$(date +%s)
  kit=$(ls -dt out/release/torvia-native-*/win32/bin | head -1)  # the kit made above
  LANE32_SHIPPED=$kit bash tools/lane32/run.sh || status=1
  took "32-bit lane" "$lane_start"
else
  echo "== 32-bit lane skipped (TORVIA_LANE32=0)"
fi
echo "tests took $(( $(date +%s) - start )) s"
exit $status
