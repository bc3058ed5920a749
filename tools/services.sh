#!/usr/bin/env bash
# The checkout's services. Both commands are idempotent.
#   start: - an X display of its own: Xvfb on the first free number from :400, listening
#            on its socket file only (an abstract socket is not reachable from another
#            network namespace); a number is taken while an X server holds its lock file,
#            so a stopped or crashed display frees its number;
#          - a 64 KiB file system at .deps/full-disk (root only; the updater's full-disk test);
#          - a network namespace of its own with its loopback up;
#          - the prefix's persistent wineserver, started inside that namespace with its
#            stdio detached (a server started from a test would hold ctest's pipe open);
#          - the desktop keeper, an idle Wine client that keeps Wine's desktop process up
#            for the whole session (without it each process's first window waits seconds
#            for a new desktop process).
#   stop:  ends them all and frees the display number and the namespace.
set -uo pipefail
tools=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$tools/wine/env.sh"
deps=$TORVIA_ROOT/.deps
mkdir -p "$deps"

# Our Xvfb runs when the lock of the recorded display names the process we started and
# that process is alive (after a restart of the machine the files outlive it).
display_up() {
  local n=${TORVIA_DISPLAY#:}
  [ -n "$n" ] && [ -S "/tmp/.X11-unix/X$n" ] && [ -f "$deps/xvfb.pid" ] &&
    [ "$(tr -d ' ' < "/tmp/.X$n-lock" 2>/dev/null)" = "$(cat "$deps/xvfb.pid")" ] &&
    kill -0 "$(cat "$deps/xvfb.pid")" 2>/dev/null
}

# A display number is taken while the process its lock names is alive; a lock left by a
# server that is gone (a crash, a restart) frees it, as the X server itself decides.
display_taken() {
  local pid
  [ -e "/tmp/.X$1-lock" ] || return 1
  pid=$(tr -d ' ' < "/tmp/.X$1-lock" 2>/dev/null)
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null
}

start_display() {
  display_up && return 0
  rm -f "$deps/display" "$deps/xvfb.pid"
  local n pid
  for n in $(seq 400 599); do
    display_taken "$n" && continue
    rm -f "/tmp/.X$n-lock" "/tmp/.X11-unix/X$n"
    setsid Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -nolisten local >/dev/null 2>&1 </dev/null &
    pid=$!
    # Up when its socket is there and the lock is ours; another server may have won the number.
    for _ in $(seq 100); do
      [ -S "/tmp/.X11-unix/X$n" ] && [ "$(tr -d ' ' < "/tmp/.X$n-lock" 2>/dev/null)" = "$pid" ] && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null && [ -S "/tmp/.X11-unix/X$n" ]; then
      torvia_services_log "display :$n started (Xvfb $pid)${TORVIA_SERVICES_WHY:+; $TORVIA_SERVICES_WHY}"
      echo "$pid" > "$deps/xvfb.pid"
      echo ":$n" > "$deps/display"
      TORVIA_DISPLAY=:$n DISPLAY=:$n
      export TORVIA_DISPLAY DISPLAY
      return 0
    fi
    kill "$pid" 2>/dev/null
  done
  echo "services: no free X display" >&2
  return 1
}

start_netns() {
  local why=absent
  if [ -e "/run/netns/$TORVIA_NETNS" ]; then
    why=$(ip netns exec "$TORVIA_NETNS" true 2>&1) && return 0
    why="present but not entered: ${why:-no message}"
  fi
  # A name left behind by a deletion that could not finish (another mount namespace still
  # held it) no longer enters a namespace: remove it, then make a new one.
  ip netns del "$TORVIA_NETNS" 2>/dev/null
  if ip netns add "$TORVIA_NETNS" 2>/dev/null && ip -n "$TORVIA_NETNS" link set lo up; then
    # A wineserver started before the namespace existed runs outside it: restart it inside.
    torvia_services_log "namespace $TORVIA_NETNS made ($why); its wineserver is ended, to start inside it${TORVIA_SERVICES_WHY:+; $TORVIA_SERVICES_WHY}"
    wineserver -k >/dev/null 2>&1 </dev/null && wineserver -w >/dev/null 2>&1 </dev/null
  else
    ip netns del "$TORVIA_NETNS" 2>/dev/null
    echo "services: no network namespace (needs root); sharing the machine's loopback" >&2
  fi
  return 0
}

start_keeper() {
  local exe=$deps/desktop-keeper.exe src=$tools/wine/desktop-keeper.c
  if [ ! -f "$exe" ] || [ "$src" -nt "$exe" ]; then
    x86_64-w64-mingw32-gcc -O2 -municode -mwindows -static -o "$exe" "$src" || return 1
  fi
  # One per prefix: a second one exits at once.
  torvia_netns_exec setsid "$WINELOADER" "$exe" >/dev/null 2>&1 </dev/null &
}

# A 64 KiB file system for the updater's full-disk test. Mounted before the wineserver
# starts: the server opens files and the programs look their paths up, each in the mount
# namespace "ip netns exec" copied for it, so both must have the same one. Root only;
# the test says so and skips without it.
start_full_disk() {
  mkdir -p "$deps/full-disk"
  mountpoint -q "$deps/full-disk" || mount -t tmpfs -o size=64k tmpfs "$deps/full-disk" 2>/dev/null || true
}

case "${1:-start}" in
  start)
    start_display || exit 1
    start_full_disk
    start_netns
    [ -f "$WINEPREFIX/.torvia-ready" ] || exit 0  # tools/wine/prefix.sh starts us again
    if torvia_wineserver_start; then
      torvia_services_log "wineserver started${TORVIA_SERVICES_WHY:+; $TORVIA_SERVICES_WHY}"
    fi
    torvia_netns_exec "$WINELOADER" wineboot >/dev/null 2>&1 </dev/null
    start_keeper
    ;;
  stop)
    torvia_services_log "stopped"
    wineserver -k >/dev/null 2>&1 </dev/null && wineserver -w >/dev/null 2>&1 </dev/null
    mountpoint -q "$deps/full-disk" && umount "$deps/full-disk"
    if display_up; then kill "$(cat "$deps/xvfb.pid")" 2>/dev/null; fi
    rm -f "$deps/display" "$deps/xvfb.pid"
    ip netns del "$TORVIA_NETNS" 2>/dev/null
    ;;
  *) echo "usage: services.sh start|stop" >&2; exit 2 ;;
esac
exit 0
