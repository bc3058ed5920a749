#!/usr/bin/env bash
# All set-up for this checkout, idempotent: machine packages, jsoncpp's Debian source
# package, Windows Node and the JavaScript binding's npm packages, the warm Wine prefix,
# and the checkout's services (X display, network namespace, wineserver, desktop keeper).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/tools/setup-machine.sh"

deps=$root/.deps
mkdir -p "$deps"
if [ ! -f "$deps/jsoncpp/include/json/json.h" ]; then
  rm -rf "$deps/jsoncpp-src" && mkdir -p "$deps/jsoncpp-src"
  (cd "$deps/jsoncpp-src" && apt-get source -qq --download-only libjsoncpp >/dev/null 2>&1)
  tarball=$(ls "$deps"/jsoncpp-src/libjsoncpp_*.orig.tar.gz)
  rm -rf "$deps/jsoncpp" && mkdir -p "$deps/jsoncpp"
  tar -xzf "$tarball" -C "$deps/jsoncpp" --strip-components=1
  rm -rf "$deps/jsoncpp-src"
fi

# Windows Node of both widths and the JavaScript binding's packages, from npm.
bash "$root/tools/js-deps.sh"

bash "$root/tools/services.sh" start  # the display and the namespace the prefix is made in
bash "$root/tools/wine-prefix.sh"
bash "$root/tools/services.sh" start  # its wineserver and desktop keeper
echo "setup: checkout ready"
