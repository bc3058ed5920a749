#!/usr/bin/env bash
# All set-up, then every test: native (sanitizers, and the proof of the kit
# tools/release.sh makes), short libFuzzer runs, the static proof of the kit's 32-bit
# build, the 64-bit build under Wine, and the 32-bit test build with the kit's 32-bit
# binaries in the 32-bit lane (an emulated machine; TORVIA_LANE32=0 leaves it out). Exits
# non-zero when anything failed. Prints how long each phase took, in seconds and in CPU
# seconds of its own processes (a Wine server and X display started for it not counted).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
start=$(date +%s)
# ticks: the CPU time (user and system) of this shell's finished children, in clock ticks
# (read in this shell: a command substitution would be a shell of its own).
child_ticks() { local s; read -ra s </proc/$BASHPID/stat; ticks=$(( s[15] + s[16] )); }
tck=$(getconf CLK_TCK)
# took <phase> <start seconds> <start ticks>
took() { child_ticks; echo "== $1 took $(( $(date +%s) - $2 )) s (cpu $(( (ticks - $3) / tck )) s)"; }
lane=${TORVIA_LANE32:-1}
# The lane's extended entries (the updater's other end-to-end cases: long under emulation,
# and the 64-bit suite runs them every time) go to a second emulated machine beside the
# first where the machine has processors to spare; on two they would make the lane about
# twice as long. TORVIA_LANE32_EXTENDED: auto (the default: at 4 processors or more), 1, 0.
lane_extended=${TORVIA_LANE32_EXTENDED:-auto}
if [ "$lane_extended" = auto ]; then
  if [ "$(nproc)" -ge 4 ]; then lane_extended=1; else lane_extended=0; fi
fi

t=$(date +%s); child_ticks; c=$ticks; bash tools/setup.sh; took setup "$t" "$c"
# The 32-bit lane's guest image, when this machine has none yet, is built meanwhile: its
# package downloads and installation wait mostly on the network and the disk while the
# compiles have the processors. Detached, so its processor time is not counted in the
# phases below: its log says it. (A no-op when the image exists; the lane waits for it
# through the image's lock.)
mkdir -p build
if [ "$lane" != 0 ]; then
  ( ( s=$(date +%s); child_ticks; c=$ticks; bash tools/lane32/build-image.sh && r=0 || r=$?
      took "32-bit lane image (exit $r)" "$s" "$c" ) </dev/null >build/lane32-image.log 2>&1 & )
fi
t=$(date +%s); child_ticks; c=$ticks
export TORVIA_BUILD_TIMES=$root/build/build-times.txt
rm -rf "$TORVIA_BUILD_TIMES" build/i686-build.status build/lane32-extended
# The 32-bit lane needs only the 32-bit builds, and it is the longest of the tests: it
# starts as soon as those are built, while the other builds and then the other tests go
# on beside it (each leaves a processor idle much of the time: the window tests take turns
# on one display; the emulated machine runs one program at a time). It runs the kit's
# 32-bit build (the bytes tools/release.sh puts in the kit; checked below), once its image
# is there.
lane_pid=
if [ "$lane" != 0 ]; then
  (
    bash tools/build.sh release-win32 win32-tests >build/build-i686.log 2>&1 && r=0 || r=$?
    echo "$r" >build/i686-build.status
    [ "$r" = 0 ] || exit "$r"
    echo "== test 32-bit lane"
    s=$(date +%s); child_ticks; c=$ticks
    ext_pid=
    if [ "$lane_extended" = 1 ]; then
      LANE32_EXTENDED=only LANE32_OUT=$root/build/lane32-extended LANE32_SHIPPED=$root/build/release-win32/bin \
        bash tools/lane32/run.sh >build/lane32-extended.log 2>&1 &
      ext_pid=$!
    fi
    LANE32_SHIPPED=$root/build/release-win32/bin bash tools/lane32/run.sh && r=0 || r=$?
    if [ -n "$ext_pid" ]; then
      wait "$ext_pid" && e=0 || e=$?
      echo "== 32-bit lane, extended entries (a second emulated machine beside the first)"
      cat build/lane32-extended.log
      [ "$e" = 0 ] || r=1
    else
      echo "== 32-bit lane: extended entries left out (fewer than 4 processors; TORVIA_LANE32_EXTENDED=1 runs them)"
    fi
    took "32-bit lane" "$s" "$c"
    grep -h '^== 32-bit lane image' build/lane32-image.log 2>/dev/null || true
    exit $r
  ) </dev/null >build/lane32.log 2>&1 &
  lane_pid=$!
  built=0
  bash tools/build.sh native fuzz release-win64 win64 || built=1
  while [ ! -f build/i686-build.status ] && kill -0 "$lane_pid" 2>/dev/null; do sleep 1; done
  cat build/build-i686.log
  [ "$(cat build/i686-build.status 2>/dev/null)" = 0 ] || built=1
  if [ "$built" != 0 ]; then wait "$lane_pid" || true; exit 1; fi
else
  bash tools/build.sh native fuzz release-win32 release-win64 win64 win32-tests
fi
took "builds (the 32-bit ones' processor time is the lane's)" "$t" "$c"
sed 's/^\([^ ]*\) \([0-9]*\) \([0-9]*\)$/   build \1: \2 s (cpu \3 s)/' "$TORVIA_BUILD_TIMES"
bash tools/release.sh --built  # the kit (from the release builds above), which the kit.* tests prove

# Every preset's tests at once, each into its own log, shown in order as each ends: the
# Wine tests take longest (their window tests share one display, one at a time), and the
# others use the processor meanwhile.
t=$(date +%s); child_ticks; c=$ticks
source tools/wine/env.sh
server_dir=$(torvia_wineserver_dir)
server_socket=$(stat -c %Y "$server_dir/socket" 2>/dev/null || echo none)
presets=(native fuzz release-win32 win64)
rm -f build/win64/sweep/summary.txt  # written again by the win64 tests
pids=()
for p in "${presets[@]}"; do
  ( s=$(date +%s); child_ticks; c=$ticks; bash tools/test/ctest-once-more.sh "$p" >"build-$p.test.log" 2>&1 && r=0 || r=$?
    took "test $p" "$s" "$c" >>"build-$p.test.log"; exit $r ) &
  pids+=($!)
done
status=0
for i in "${!presets[@]}"; do
  wait "${pids[$i]}" || status=1
  echo "== test ${presets[$i]}"
  cat "build-${presets[$i]}.test.log" && rm -f "build-${presets[$i]}.test.log"
done
# The fault sweep's lines (a sample of each scenario's calls; tools/sweep.sh runs them all).
if [ -f build/win64/sweep/summary.txt ]; then
  echo "== fault sweep"
  cat build/win64/sweep/summary.txt
fi
took tests "$t" "$c"
# Wine's own server ending in the middle of the run leaves the programs connected to it
# hanging (their tests time out; tools/test/ctest-once-more.sh runs those once more): say so,
# with where it stopped when it left a core, and what the server said.
if [ "$(stat -c %Y "$server_dir/socket" 2>/dev/null || echo none)" != "$server_socket" ]; then
  echo "== the checkout's wineserver was started again during the tests (its socket: $(stat -c %y "$server_dir/socket" 2>/dev/null))"
  [ -s .deps/services.log ] && { echo "== tools/services.sh's log:"; tail -20 .deps/services.log; }
fi
if [ -s .deps/wineserver.log ]; then
  echo "== the wineserver's messages (.deps/wineserver.log):"; tail -20 .deps/wineserver.log
fi
if [ -s "$server_dir/core" ]; then
  echo "== the wineserver crashed; its core: $server_dir/core"
  gdb -batch -ex bt /usr/lib/wine/wineserver64 "$server_dir/core" 2>/dev/null | tail -20
fi
bash tools/services.sh stop

if [ "$lane" != 0 ]; then
  wait "$lane_pid" || status=1
  cat build/lane32.log
  # The lane ran the kit's own bytes: what it copied in is what the kit holds.
  kit=$(ls -dt out/release/torvia-native-*/win32/bin | head -1)
  # (A lane that stopped before copying anything has failed already, and says why.)
  for sums in build/lane32/shipped.sha256 build/lane32-extended/shipped.sha256; do
    if [ -f "$sums" ] && ! (cd "$kit" && sha256sum --quiet -c "$root/$sums"); then
      echo "== the 32-bit lane's binaries are not the kit's ($kit, $sums)"; status=1
    fi
  done
else
  echo "== 32-bit lane skipped (TORVIA_LANE32=0)"
fi
echo "tests took $(( $(date +%s) - start )) s"
exit $status
