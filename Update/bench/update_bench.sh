#!/usr/bin/env bash
# The updater's benchmark: 100 MB from the local HTTPS update service, measured with
# curl and md5sum natively and with the updater's own code under Wine, in one run.
#   bash Update/bench/update_bench.sh [rounds]   (after tools/build.sh win64; 4 rounds by default)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tools/wine/env.sh"
state=$root/build/win64/update_service bin=$root/build/win64/bin
bash "$root/Update/tests/e2e/service.sh" start "$state" "$bin" >/dev/null
trap 'bash "$root/Update/tests/e2e/service.sh" stop "$state"' EXIT
[ -f "$state/served/big.bin" ] || head -c 100000000 /dev/urandom > "$state/served/big.bin"
tmp=$(mktemp -d)
rate() { python3 -c "print(f'{100.0 / ($2 - $1):.1f}')"; }
# curl inside the checkout's namespace, where the service listens.
t0=$(date +%s.%N); torvia_netns_exec curl -s --cacert "$state/test-root.crt" -o "$tmp/c.bin" https://localhost/files/big.bin; t1=$(date +%s.%N)
md5sum "$tmp/c.bin" >/dev/null; t2=$(date +%s.%N)
curl_mbs=$(rate "$t0" "$t1"); md5_mbs=$(rate "$t1" "$t2")
rm -rf "$tmp"
echo "== update_bench (curl ${curl_mbs} MB/s, md5sum ${md5_mbs} MB/s natively)"
cd "$bin"
"$root/tools/wine/run" update_bench.exe "$curl_mbs" "$md5_mbs" "$@" 2>&1 | tr -d '\r'
