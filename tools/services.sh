#!/usr/bin/env bash
# start: an X server for windows and a persistent, warm wineserver for the prefix.
# stop:  ends both. Both are idempotent.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
n=${TORVIA_DISPLAY#:}
case "${1:-start}" in
  start)
    if [ ! -e "/tmp/.X11-unix/X$n" ]; then
      Xvfb "$TORVIA_DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 </dev/null &
      for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    fi
    wineserver -p >/dev/null 2>&1 </dev/null
    "$WINELOADER" wineboot >/dev/null 2>&1 </dev/null
    ;;
  stop)
    wineserver -k >/dev/null 2>&1 </dev/null || true
    if [ -f "/tmp/.X$n-lock" ]; then kill "$(tr -d ' ' < "/tmp/.X$n-lock")" 2>/dev/null || true; fi
    ;;
  *) echo "usage: services.sh start|stop" >&2; exit 2 ;;
esac
