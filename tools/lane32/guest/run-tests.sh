#!/bin/sh
# The job a lane run puts on its disk (/lane): runs each program of /lane/tests.list in the
# baked 32-bit prefix and leaves its output and exit status in /lane/results.
# tests.list: one program a line, "name|timeout seconds|flags|program|arguments";
# flags (comma-separated): gui (shows windows: runs in the window stream), per-test (each
# gtest test in a process of its own, as ctest runs them on the host), test-build (run
# against the test build's own deliverables, kept in /lane/test-build, instead of the
# shipped ones in /lane/bin), service (needs the updater tests' service, which runs for
# the whole run when the job carries it in /lane/update_service).
export HOME=/root WINEPREFIX=/root/.wine32 WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"
export TORVIA_ARTIFACTS='Z:\lane\artifacts'
export TZ=UTC LANG=C.UTF-8
# Windows Node (the JavaScript entries): Node 22 refuses to start on a system older than
# Windows 8.1, which the prefix reports, unless told not to check.
export NODE_SKIP_PLATFORM_CHECK=1
# The credential the JavaScript voice sample reads, as the test build enciphered it.
[ -f /lane/bin/js-credential.txt ] && TORVIA_CREDENTIAL=$(cat /lane/bin/js-credential.txt) && export TORVIA_CREDENTIAL
R=/lane/results
# The limit of one test in a per-test program (ctest's on the host).
TEST_LIMIT=120
mkdir -p "$R" /lane/artifacts
echo "LANE32-GUEST $(uname -r) $(nproc) cpus"
[ -f "$WINEPREFIX/.lane32-ready" ] || { echo "LANE32-ERROR the image has no baked prefix"; exit 1; }

# One display for the whole run, as on the host.
Xvfb :1 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
export DISPLAY=:1
i=0
while [ ! -e /tmp/.X11-unix/X1 ] && [ $i -lt 100 ]; do sleep 0.2; i=$((i + 1)); done

# The updater tests' service, when the job carries it (guest/update-service.sh): its disk
# before the wineserver starts, the rest once Wine is warm.
service=0
[ -d /lane/update_service ] && service=1
[ "$service" = 1 ] && sh /lane/update-service.sh disk

# Wine's server ends with its last program: keep it and one idle 32-bit process (which
# also keeps the desktop process alive) for the whole run, or every program pays a cold start.
# (The host prefixes' settings, no window manager and no crash debugger included, are baked
# into the image's prefix: guest/bake.sh.)
warm() {
  t0=$(date +%s)
  wineserver -p >/dev/null 2>&1 </dev/null
  wine /lane/lane32_idle.exe >/dev/null 2>&1 </dev/null &
  wine cmd /c exit >/dev/null 2>&1 </dev/null
  echo "LANE32-WARM $(( $(date +%s) - t0 )) s"
}
warm
# The updater starts the client through the desktop shell, which needs the session's RpcSs.
# On a loaded machine RpcSs can fail to start, and then the desktop never serves the shell's
# objects for the rest of the session: every test that starts a client would fail. Such a
# session is ended and a new one started (twice at most; a third failure is left to the
# tests, which then say why).
tries=1
while :; do
  timeout -k 10 90 wine /lane/lane32_shell_probe.exe >/tmp/shell-probe.out 2>&1 </dev/null && shell=ok || shell=failed
  echo "LANE32-SHELL $shell (try $tries): $(tr -d '\r' </tmp/shell-probe.out | tail -1)"
  [ "$shell" = failed ] && [ "$tries" -lt 3 ] || break
  tries=$((tries + 1))
  wineserver -k >/dev/null 2>&1 </dev/null
  wineserver -w >/dev/null 2>&1 </dev/null
  warm
done
# What one more program start costs once warm (each per-test test pays it).
t0=$(date +%s)
wine cmd /c exit >/dev/null 2>&1 </dev/null
echo "LANE32-WARM-START $(( $(date +%s) - t0 )) s"
if [ "$service" = 1 ]; then
  t0=$(date +%s)
  sh /lane/update-service.sh start
  echo "LANE32-SERVICE rc=$? $(( $(date +%s) - t0 )) s"
fi

# run_whole NAME LIMIT PROGRAM ARGS...: the program once, all its tests in one process.
run_whole() {
  name=$1 limit=$2 prog=$3
  shift 3
  timeout -k 10 "$limit" wine "./$prog" "$@" >"$R/$name.out" 2>&1 </dev/null
}

# run_per_test NAME LIMIT PROGRAM ARGS...: lists the program's tests (its arguments' filter
# applies) and runs each in a process of its own, within LIMIT seconds for them all.
# Failing tests are named in NAME.failed ("test rc=N").
run_per_test() {
  name=$1 limit=$2 prog=$3
  shift 3
  end=$(( $(date +%s) + limit ))
  : >"$R/$name.out"
  : >"$R/$name.failed"
  # gtest lists "Suite." lines, each followed by its "  Test" lines; disabled ones are
  # not run (ctest skips them too).
  if ! timeout -k 10 60 wine "./$prog" "$@" --gtest_list_tests >"$R/$name.list.raw" 2>&1 </dev/null; then
    cat "$R/$name.list.raw" >>"$R/$name.out"
    echo "(listing the tests failed)" >>"$R/$name.out"
    return 1
  fi
  tr -d '\r' <"$R/$name.list.raw" |
    awk '/^[^ ]/ { suite = $1 } /^  [^ ]/ { t = suite $1; if (t !~ /(^|\.)DISABLED_/) print t }' >"$R/$name.tests"
  rm -f "$R/$name.list.raw"
  n=$(wc -l <"$R/$name.tests")
  [ "$n" -gt 0 ] || { echo "(no tests listed)" >>"$R/$name.out"; return 1; }
  bad=0
  while read -r t; do
    left=$(( end - $(date +%s) ))
    if [ "$left" -le 0 ]; then
      echo "$t not-run (the program's limit was reached)" >>"$R/$name.failed"
      bad=$((bad + 1))
      continue
    fi
    [ "$left" -le "$TEST_LIMIT" ] || left=$TEST_LIMIT
    ts=$(date +%s)
    echo "===== $t" >>"$R/$name.out"
    timeout -k 10 "$left" wine "./$prog" "$@" "--gtest_filter=$t" >>"$R/$name.out" 2>&1 </dev/null
    trc=$?
    echo "===== $t rc=$trc $(( $(date +%s) - ts ))s" >>"$R/$name.out"
    if [ "$trc" -ne 0 ]; then
      echo "$t rc=$trc" >>"$R/$name.failed"
      bad=$((bad + 1))
    fi
  done <"$R/$name.tests"
  echo "$n tests, $bad failed" >>"$R/$name.out"
  [ "$bad" -eq 0 ]
}

# run_entry NAME LIMIT FLAGS PROGRAM ARGS: one entry of the list; NAME.rc gets
# "status seconds tests".
run_entry() {
  name=$1 limit=$2 flags=$3 prog=$4 args=$5
  dir=/lane/bin
  case ",$flags," in *,test-build,*) dir=/lane/bin-test-build ;; esac
  cd "$dir" || return 1
  s=$(date +%s)
  # Arguments are split on blanks, as the list writes them (no quoting inside).
  # shellcheck disable=SC2086
  case ",$flags," in
    *,per-test,*) run_per_test "$name" "$limit" "$prog" $args ;;
    *) run_whole "$name" "$limit" "$prog" $args ;;
  esac
  rc=$?
  # A program that must crash passes when it ends with a failing code (a time-out aside).
  case ",$flags," in
    *,must-fail,*) if [ "$rc" -ne 0 ] && [ "$rc" -ne 124 ] && [ "$rc" -ne 137 ]; then rc=0; else rc=1; fi ;;
  esac
  secs=$(( $(date +%s) - s ))
  tests=1
  [ -f "$R/$name.tests" ] && tests=$(wc -l <"$R/$name.tests")
  echo "$rc $secs $tests" >"$R/$name.rc"
  echo "LANE32-RESULT $name rc=$rc ${secs}s"
  sync
}

# run_stream gui|other: the list's window tests (flag gui), or the others, in list order.
run_stream() {
  while IFS='|' read -r name limit flags prog args; do
    case "$name" in ''|'#'*) continue ;; esac
    case ",$flags," in *,gui,*) kind=gui ;; *) kind=other ;; esac
    [ "$kind" = "$1" ] || continue
    run_entry "$name" "$limit" "$flags" "$prog" "$args"
  done </lane/tests.list
}

# The test build's deliverables over hard links of the shipped folder (the shipped files'
# links are removed first, so /lane/bin keeps them).
if grep -q '^[^#]*|[^|]*|[^|]*test-build' /lane/tests.list; then
  cp -al /lane/bin /lane/bin-test-build
  for f in /lane/test-build/*; do rm -f "/lane/bin-test-build/${f##*/}"; cp "$f" /lane/bin-test-build/; done
fi

# One program at a time (the programs without windows first), or with /lane/streams = 2
# two streams side by side, as ctest runs programs side by side on the host: the window
# tests one at a time (they share the display and its one pointer, the host's x_display
# lock), the others one at a time beside them.
t0=$(date +%s)
if [ "$(cat /lane/streams 2>/dev/null)" = 2 ]; then
  run_stream gui &
  gui_pid=$!
  run_stream other
  wait "$gui_pid"
else
  run_stream other
  run_stream gui
fi
failed=0
for f in "$R"/*.rc; do
  read -r rc _ <"$f"
  [ "$rc" = 0 ] || failed=$((failed + 1))
done
wineserver -k >/dev/null 2>&1 </dev/null
[ "$service" = 1 ] && sh /lane/update-service.sh stop
echo "LANE32-DONE failed=$failed $(( $(date +%s) - t0 )) s"
sync
