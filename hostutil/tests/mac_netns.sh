#!/usr/bin/env bash
# GetMacAddress against adapters of known addresses: a network namespace holding one
# veth of a chosen address (its peer lives in a second namespace), and one holding only
# the loopback adapter. Wine reports a namespace's adapters only when the prefix's
# wineserver (with Wine's network services) was started inside it, so this test keeps a
# prefix of its own, .deps/wine64-netns, and restarts its wineserver in each namespace.
#
#   mac_netns.sh <bin dir>      exit 0 passed, 1 failed, 77 cannot run here (skipped)
set -uo pipefail
bin=$1
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/tools/wine/env.sh"
export WINEPREFIX=$root/.deps/wine64-netns
unset DISPLAY
mac=02:54:4f:52:56:41
expected=02544f525641
ns_a=torvia-mac-a-$$
ns_b=torvia-mac-b-$$
ns_lo=torvia-mac-lo-$$

cleanup() {
  wineserver -k >/dev/null 2>&1 </dev/null
  ip netns del "$ns_a" 2>/dev/null; ip netns del "$ns_b" 2>/dev/null; ip netns del "$ns_lo" 2>/dev/null
}
trap cleanup EXIT

if ! ip netns add "$ns_a" 2>/dev/null || ! ip netns add "$ns_b" || ! ip netns add "$ns_lo"; then
  echo "SKIPPED: network namespaces cannot be created here (needs root and CAP_SYS_ADMIN)"
  exit 77
fi
if ! ip -n "$ns_a" link add name v0 address "$mac" type veth peer name v1 netns "$ns_b"; then
  echo "SKIPPED: veth adapters cannot be created here"
  exit 77
fi
ip -n "$ns_a" link set v0 up
ip -n "$ns_a" link set lo up
ip -n "$ns_lo" link set lo up

# Runs hostutil_peer.exe mac in a namespace, the prefix's wineserver started there.
mac_in() {
  wineserver -k >/dev/null 2>&1 </dev/null
  while wineserver -k >/dev/null 2>&1 </dev/null; do sleep 0.2; done
  if [ ! -f "$WINEPREFIX/.torvia-ready" ]; then
    mkdir -p "$WINEPREFIX"
    ip netns exec "$1" env WINEPREFIX="$WINEPREFIX" "$WINELOADER" wineboot -i >/dev/null 2>&1 </dev/null &&
      touch "$WINEPREFIX/.torvia-ready"
  fi
  ip netns exec "$1" env WINEPREFIX="$WINEPREFIX" wineserver -p >/dev/null 2>&1 </dev/null
  ip netns exec "$1" env WINEPREFIX="$WINEPREFIX" "$WINELOADER" wineboot >/dev/null 2>&1 </dev/null
  ip netns exec "$1" env WINEPREFIX="$WINEPREFIX" "$WINELOADER" "$bin/hostutil_peer.exe" mac 2>/dev/null </dev/null | tr -d '\r'
}

status=0
got=$(mac_in "$ns_a")
echo "namespace with veth $mac: $got"
[ "$got" = "mac=$expected" ] || { echo "FAILED: expected mac=$expected"; status=1; }
got=$(mac_in "$ns_lo")
echo "namespace with loopback only: $got"
[ "$got" = "mac=" ] || { echo "FAILED: expected mac= (no Ethernet adapter)"; status=1; }
exit $status
