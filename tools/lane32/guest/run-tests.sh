#!/bin/sh
# The job a lane run puts on its disk (/lane): runs each program of /lane/tests.list in the
# baked 32-bit prefix and leaves its output and exit status in /lane/results.
# tests.list: one program a line, "name|timeout seconds|program|arguments".
export HOME=/root WINEPREFIX=/root/.wine32 WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"
export TORVIA_ARTIFACTS='Z:\lane\artifacts'
export TZ=UTC LANG=C.UTF-8
R=/lane/results
mkdir -p "$R" /lane/artifacts
echo "LANE32-GUEST $(uname -r) $(nproc) cpus"
[ -f "$WINEPREFIX/.lane32-ready" ] || { echo "LANE32-ERROR the image has no baked prefix"; exit 1; }

# One display for the whole run, as on the host.
Xvfb :1 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
export DISPLAY=:1
i=0
while [ ! -e /tmp/.X11-unix/X1 ] && [ $i -lt 100 ]; do sleep 0.2; i=$((i + 1)); done

# Wine's server ends with its last program: keep it and one idle 32-bit process (which
# also keeps the desktop process alive) for the whole run, or every program pays a cold start.
t0=$(date +%s)
wineserver -p >/dev/null 2>&1 </dev/null
wine /lane/lane32_idle.exe >/dev/null 2>&1 </dev/null &
wine cmd /c exit >/dev/null 2>&1 </dev/null
echo "LANE32-WARM $(( $(date +%s) - t0 )) s"

cd /lane/bin
failed=0
while IFS='|' read -r name limit prog args; do
  case "$name" in ''|'#'*) continue ;; esac
  s=$(date +%s)
  # Arguments are split on blanks, as the list writes them (no quoting inside).
  # shellcheck disable=SC2086
  timeout -k 10 "$limit" wine "./$prog" $args >"$R/$name.out" 2>&1 </dev/null
  rc=$?
  secs=$(( $(date +%s) - s ))
  echo "$rc $secs" >"$R/$name.rc"
  [ "$rc" -eq 0 ] || failed=$((failed + 1))
  echo "LANE32-RESULT $name rc=$rc ${secs}s"
  sync
done </lane/tests.list
wineserver -k >/dev/null 2>&1 </dev/null
echo "LANE32-DONE failed=$failed"
sync
