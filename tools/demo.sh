#!/usr/bin/env bash
# All set-up, the builds, then the demonstration client under Wine. Screenshots and
# captured frames land in out/demo/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash tools/setup.sh
bash tools/build.sh release-win32 win64  # the shipped 32-bit deliverables; the demo runs the 64-bit build
mkdir -p out/demo
source tools/wine/env.sh
out_win=$("$WINELOADER" winepath -w "$root/out/demo" 2>/dev/null </dev/null | tr -d '\r')
# The updater's section downloads from the local HTTPS update service of its tests.
service_state=$root/build/win64/update_service
bash Update/tests/e2e/service.sh start "$service_state" "$root/build/win64/bin"
trap 'bash "$root/Update/tests/e2e/service.sh" stop "$service_state"' EXIT
cd build/win64/bin
status=0
"$root/tools/wine/run" torvia_demo.exe --out "$out_win" "$@" 2>&1 | tr -d '\r' || status=$?
echo "artifacts: $root/out/demo"
exit $status
