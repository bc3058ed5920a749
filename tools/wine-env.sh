# Sourced by the tools: where the project's Wine prefix and display live.
# One warm prefix per checkout, reused by every build, test, demo and benchmark.
TORVIA_ROOT=${TORVIA_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
export TORVIA_ROOT
export WINEPREFIX=${TORVIA_WINEPREFIX:-$TORVIA_ROOT/.deps/wine64}
export WINELOADER=/usr/lib/wine/wine64
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=,winemenubuilder.exe=d}
export WINEARCH=win64
# Each checkout gets its own X display, so two checkouts never share windows.
export TORVIA_DISPLAY=${TORVIA_DISPLAY:-:$(( 100 + $(printf %s "$TORVIA_ROOT" | cksum | cut -d" " -f1) % 100 ))}
export DISPLAY=${DISPLAY:-$TORVIA_DISPLAY}
# Loopback tests must not go through a proxy.
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY
