# Sourced by the tools: where the checkout's Wine prefix, X display and network namespace
# live. One warm prefix per checkout, reused by every build, test, demo and benchmark.
if [ -z "${TORVIA_ROOT-}" ]; then
  case ${BASH_SOURCE[0]} in */*) TORVIA_ROOT=${BASH_SOURCE[0]%/*}/../.. ;; *) TORVIA_ROOT=../.. ;; esac
  TORVIA_ROOT=$(cd "$TORVIA_ROOT" && pwd)
fi
export TORVIA_ROOT
export WINEPREFIX=${TORVIA_WINEPREFIX:-$TORVIA_ROOT/.deps/wine64}
export WINELOADER=/usr/lib/wine/wine64
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=,winemenubuilder.exe=d}
export WINEARCH=win64
# The checkout's own X display, started by tools/services.sh on a free number and recorded
# in .deps/display while its Xvfb runs. Wine never talks to another display (such as the
# developer's own DISPLAY): its windows would land there, and tests would read them there.
# (Read without starting a process: every test program's start goes through here.)
TORVIA_DISPLAY=
[ -f "$TORVIA_ROOT/.deps/display" ] && read -r TORVIA_DISPLAY < "$TORVIA_ROOT/.deps/display"
export TORVIA_DISPLAY
if [ -n "$TORVIA_DISPLAY" ]; then export DISPLAY=$TORVIA_DISPLAY; else unset DISPLAY; fi
# The checkout's own network namespace (its own loopback, so its own 127.0.0.1:443):
# its wineserver, and so every socket its Wine programs open, and its update service run
# inside it. Named from the checkout's path; made by tools/services.sh start.
if [ -f "$TORVIA_ROOT/.deps/netns" ]; then
  read -r TORVIA_NETNS < "$TORVIA_ROOT/.deps/netns"
else
  TORVIA_NETNS=torvia-$(printf '%s' "$TORVIA_ROOT" | md5sum | cut -c1-10)
  mkdir -p "$TORVIA_ROOT/.deps" && echo "$TORVIA_NETNS" > "$TORVIA_ROOT/.deps/netns"
fi
export TORVIA_NETNS
# Runs a command inside the checkout's namespace (as it is when the namespace cannot
# exist here: then the checkout shares the machine's loopback).
torvia_netns_exec() {
  if [ -e "/run/netns/$TORVIA_NETNS" ]; then ip netns exec "$TORVIA_NETNS" "$@"; else "$@"; fi
}
# Loopback tests must not go through a proxy.
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY
# Starts the prefix's persistent wineserver inside the namespace (a no-op while one runs),
# its stdio detached and with core dumps on: should it ever crash, tools/test.sh finds the
# core in its server folder and prints where it stopped. What the server says (it says
# nothing unless something is wrong, such as a fatal error it ends on) goes to
# .deps/wineserver.log. Exit status 0: a new server was started; 2: one runs already.
torvia_wineserver_start() {
  (ulimit -c unlimited 2>/dev/null
   torvia_netns_exec wineserver -p >/dev/null 2>>"$TORVIA_ROOT/.deps/wineserver.log" </dev/null)
}
# torvia_services_log <text>: one line of what the checkout's services did, and why
# (.deps/services.log; tools/test.sh shows it when the wineserver was started again).
torvia_services_log() {
  printf '%(%F %T)T %s\n' -1 "$*" >>"$TORVIA_ROOT/.deps/services.log"
}
# The running wineserver's folder (Debian's Wine names a random folder under /tmp in the
# prefix's "wineserver" file; the server's own folder is named from the prefix's device
# and inode). Empty when the prefix has none yet.
torvia_wineserver_dir() {
  local root=
  [ -f "$WINEPREFIX/wineserver" ] && read -r root < "$WINEPREFIX/wineserver"  # no final newline
  [ -n "$root" ] || return 0
  printf '%s/%s/server-%x-%x\n' "${TMPDIR:-/tmp}" "$root" "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")"
}
