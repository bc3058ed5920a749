# Sourced by the tools: where the project's Wine prefix and display live.
# One warm prefix per checkout, reused by every build, test, demo and benchmark.
TORVIA_ROOT=${TORVIA_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
export TORVIA_ROOT
export WINEPREFIX=${TORVIA_WINEPREFIX:-$TORVIA_ROOT/.deps/wine64}
export WINELOADER=/usr/lib/wine/wine64
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=,winemenubuilder.exe=d}
export WINEARCH=win64
# Each checkout gets an X display of its own, chosen once among the free ones and kept
# in .deps/display, so two checkouts on one machine never share (or stop) a display.
if [ -z "${TORVIA_DISPLAY-}" ]; then
  if [ -f "$TORVIA_ROOT/.deps/display" ]; then
    TORVIA_DISPLAY=$(cat "$TORVIA_ROOT/.deps/display")
  else
    for n in $(seq 100 299); do
      if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ] && ! grep -qsx ":$n" /tmp/.torvia-displays; then
        TORVIA_DISPLAY=:$n
        break
      fi
    done
    mkdir -p "$TORVIA_ROOT/.deps"
    echo "$TORVIA_DISPLAY" > "$TORVIA_ROOT/.deps/display"
    echo "$TORVIA_DISPLAY" >> /tmp/.torvia-displays  # claimed, even before its server starts
  fi
fi
export TORVIA_DISPLAY
export DISPLAY=${DISPLAY:-$TORVIA_DISPLAY}
# Loopback tests must not go through a proxy.
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY
