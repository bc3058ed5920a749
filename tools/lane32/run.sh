#!/usr/bin/env bash
# Runs the 32-bit test build in the 32-bit lane: an emulated x86-64 machine (QEMU, TCG)
# whose Debian runs 32-bit Wine, since this kernel runs no 32-bit code. The shipped
# deliverables are copied over the test build's own copies, so the tests load exactly
# the files the kit ships. Builds the guest image first when this machine has none.
#
#   tools/lane32/run.sh [NAME...]     run the programs of tests.list (or only those named)
#
# LANE32_SHIPPED   the shipped binaries (default build/release-win32/bin, the kit's 32-bit build)
# LANE32_TEST_BIN  the 32-bit test build's programs (default build/win32-tests/bin)
# LANE32_OUT       results, outputs, screenshots (default build/lane32)
# LANE32_STREAMS   1 (default): one program at a time; 2: the window tests and the others side by side
# LANE32_EXTENDED  1: the entries flagged extended too (long; the 64-bit suite runs them every time);
#                  only: the extended entries alone (a second guest beside a run of the rest)
# Exit status: 0 when every program exited 0, else 1.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
root=$(cd "$LANE32_DIR/../.." && pwd)
cd "$root"
SHIPPED=${LANE32_SHIPPED:-$root/build/release-win32/bin}
TEST_BIN=${LANE32_TEST_BIN:-$root/build/win32-tests/bin}
OUT=${LANE32_OUT:-$root/build/lane32}
# What the kit ships (tools/release.sh installs these from the release-win32 build).
DELIVERABLES=(rtcbridge.dll hostutil.dll splashpage.dll camfeed.dll Update.exe)

start=$(date +%s)
for tool in qemu-system-x86_64 qemu-img debugfs mke2fs i686-w64-mingw32-gcc; do
  command -v "$tool" >/dev/null || { echo "lane32: FAILED: $tool missing (bash tools/setup.sh)" >&2; exit 1; }
done
bash "$LANE32_DIR/build-image.sh" ||
  { echo "lane32: FAILED: no guest image in $(lane32_image_dir) and it could not be built (see above)" >&2; exit 1; }
img=$(lane32_image_dir)
touch "$img"  # in use: kept by the clean-up of old images
echo "lane32: image $(basename "$img") ready after $(( $(date +%s) - start )) s"

for f in "${DELIVERABLES[@]}"; do
  [ -f "$SHIPPED/$f" ] || { echo "lane32: shipped $f missing in $SHIPPED" >&2; exit 1; }
done
[ -d "$TEST_BIN" ] || { echo "lane32: no 32-bit test build in $TEST_BIN (tools/build.sh win32-tests)" >&2; exit 1; }
# The whole list: it must run (or say why it does not) every test program of the build.
if [ $# -eq 0 ]; then
  python3 "$LANE32_DIR/check-list.py" "$LANE32_DIR/tests.list" "$TEST_BIN/test-programs.txt" "$TEST_BIN" ||
    { echo "lane32: FAILED: tests.list and the test build disagree (above)" >&2; exit 1; }
fi

rm -rf "$OUT"
mkdir -p "$OUT/job/results" "$OUT/job/artifacts"
job=$OUT/job
# The test build's programs, then the shipped files over their copies. The test build's
# own deliverables go along for the entries flagged test-build.
cp -a "$TEST_BIN" "$job/bin"
rm -rf "$job/bin/artifacts" "$job/bin"/*_bench.exe "$job/bin/torvia_demo.exe"
mkdir -p "$job/test-build"
for f in "${DELIVERABLES[@]}"; do
  mv "$job/bin/$f" "$job/test-build/$f"
  cp "$SHIPPED/$f" "$job/bin/$f"
done
(cd "$job/bin" && sha256sum "${DELIVERABLES[@]}") > "$OUT/shipped.sha256"
i686-w64-mingw32-gcc -O2 -static -mwindows -o "$job/lane32_idle.exe" "$LANE32_DIR/guest/idle.c"
i686-w64-mingw32-gcc -O2 -static -o "$job/lane32_shell_probe.exe" "$LANE32_DIR/guest/shell_probe.c" -lole32 -luuid
install -m 0755 "$LANE32_DIR/guest/run-tests.sh" "$job/init.sh"
echo "${LANE32_STREAMS:-1}" >"$job/streams"

# selected NAME FLAGS [NAME...]: whether this run takes the entry: the named ones when
# names are given (extended and by-hand ones included), else every entry but the extended
# ones unless LANE32_EXTENDED=1, or the extended ones alone with LANE32_EXTENDED=only;
# by-hand entries only when named.
selected() {
  local name=$1 flags=$2
  shift 2
  case "$name" in ''|'#'*) return 1 ;; esac
  if [ $# -gt 0 ]; then printf '%s\n' "$@" | grep -qx "$name"; return; fi
  case ",$flags," in *,by-hand,*) return 1 ;; esac
  case "${LANE32_EXTENDED:-0}:,$flags," in
    only:*,extended,*|1:*) return 0 ;;
    only:*|*,extended,*) return 1 ;;
    *) return 0 ;;
  esac
}

# The list, or the named entries of it; a program the build lacks is a failure.
missing=0
total_limit=0
service=0
: >"$job/tests.list"
while IFS='|' read -r name limit flags prog args; do
  selected "$name" "$flags" "$@" || continue
  if [ ! -f "$job/bin/$prog" ]; then
    echo "lane32: $name: $prog not built" >&2
    missing=$((missing + 1))
    continue
  fi
  echo "$name|$limit|$flags|$prog|$args" >>"$job/tests.list"
  case ",$flags," in *,service,*) service=1 ;; esac
  # A per-test program lists its tests first (up to 60 s).
  total_limit=$((total_limit + limit + 10 + 70))
done <"$LANE32_DIR/tests.list"

# The updater tests' service: the certificates and installers signed here, with the 32-bit
# fake installer, as the host's tests have them; the guest trusts the CA and runs the
# server (guest/update-service.sh). Their planted DLLs go beside bin/, as in the build.
if [ "$service" = 1 ]; then
  # Beside the run's own outputs (two runs side by side each sign their own).
  state=${OUT%/}-service
  bash "$root/Update/tests/e2e/service.sh" files "$state" "$TEST_BIN" ||
    { echo "lane32: the update service's files could not be made" >&2; exit 1; }
  mkdir -p "$job/update_service"
  cp -a "$state/served" "$state"/{server,rogue-server}.{crt,key} "$state/test-root.der" \
    "$root/Update/tests/e2e/update_service.py" "$job/update_service/"
  install -m 0755 "$LANE32_DIR/guest/update-service.sh" "$job/update-service.sh"
  [ -d "$TEST_BIN/../dll-markers" ] && cp -a "$TEST_BIN/../dll-markers" "$job/dll-markers"
  total_limit=$((total_limit + 120))
fi

lane32_job_disk "$job" "$OUT/job.img"
qemu-img create -q -f qcow2 -b "$img/root.img" -F raw "$OUT/root.qcow2"
echo "lane32: booting ($(wc -l <"$job/tests.list") programs; console in $OUT/console.log)"
boot_start=$(date +%s)
vm_ok=1
lane32_boot "$img" "$OUT/root.qcow2" qcow2 "$OUT/job.img" "$OUT/console.log" $((total_limit + 420)) || vm_ok=0
echo "lane32: guest ran $(( $(date +%s) - boot_start )) s"
rm -f "$OUT/root.qcow2"

# The results come back on the job disk, read without mounting it.
rm -rf "$OUT/results" "$OUT/artifacts"
debugfs -R "rdump /results /artifacts $OUT" "$OUT/job.img" >/dev/null 2>&1 || true
rm -f "$OUT/job.img"
rm -rf "$job"

failed=0
passed=0
printf '%-34s %6s %6s %6s\n' program status secs tests
while IFS='|' read -r name limit flags prog args; do
  selected "$name" "$flags" "$@" || continue
  if [ ! -f "$OUT/results/$name.rc" ]; then
    printf '%-34s %6s\n' "$name" "NO-RUN"
    failed=$((failed + 1))
    continue
  fi
  read -r rc secs tests <"$OUT/results/$name.rc"
  case ",$flags," in *,per-test,*) ;; *) tests=whole ;; esac
  if [ "$rc" = 0 ]; then
    passed=$((passed + 1))
    printf '%-34s %6s %6s %6s\n' "$name" ok "$secs" "$tests"
  else
    failed=$((failed + 1))
    printf '%-34s %6s %6s %6s\n' "$name" "rc=$rc" "$secs" "$tests"
    if [ -s "$OUT/results/$name.failed" ]; then
      # Per-test: the failing tests by name, then the first failures' lines.
      sed 's/^/    FAILED /' "$OUT/results/$name.failed"
      tr -d '\r' <"$OUT/results/$name.out" | grep -E 'Failure$|error' | head -10 | sed 's/^/    /'
    else
      # gtest names its failures; other programs show their last lines.
      tr -d '\r' <"$OUT/results/$name.out" | grep -E '^\[  FAILED  \]|Failure$|error' | head -20 | sed 's/^/    /'
      tr -d '\r' <"$OUT/results/$name.out" | tail -5 | sed 's/^/    | /'
    fi
  fi
done <"$LANE32_DIR/tests.list"
failed=$((failed + missing))
[ "$vm_ok" = 1 ] || { echo "lane32: the guest did not finish in time; console tail:"; tail -20 "$OUT/console.log"; failed=$((failed + 1)); }
echo "lane32: $passed passed, $failed failed, $(( $(date +%s) - start )) s in all (outputs in $OUT/results)"
[ "$failed" -eq 0 ]
