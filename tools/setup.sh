#!/usr/bin/env bash
# All set-up for this checkout, idempotent: machine packages, jsoncpp's Debian source
# package, the MinGW-w64 licence texts from its source package, Windows Node and the
# JavaScript binding's npm packages, the warm Wine prefix, and the checkout's services (X
# display, network namespace, wineserver, desktop keeper).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/tools/setup/machine.sh"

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

# The MinGW-w64 runtime's and winpthreads' licence texts, which the kit's NOTICE.txt carries
# (the binaries link both in statically): from the source package of the installed version.
mingw_version=$(dpkg-query -W -f='${Version}' mingw-w64-common)
if [ "$(cat "$deps/mingw-w64-licenses/VERSION" 2>/dev/null)" != "$mingw_version" ]; then
  rm -rf "$deps/mingw-w64-src" "$deps/mingw-w64-licenses" && mkdir -p "$deps/mingw-w64-src" "$deps/mingw-w64-licenses"
  (cd "$deps/mingw-w64-src" && apt-get source -qq --download-only "mingw-w64=$mingw_version" >/dev/null 2>&1)
  tarball=$(ls "$deps"/mingw-w64-src/mingw-w64_*.orig.tar.* | grep -v '\.asc$')
  tar -xf "$tarball" -C "$deps/mingw-w64-src" --strip-components=1 --wildcards \
    '*/COPYING.MinGW-w64-runtime/COPYING.MinGW-w64-runtime.txt' '*/mingw-w64-libraries/winpthreads/COPYING'
  cp "$deps/mingw-w64-src/COPYING.MinGW-w64-runtime/COPYING.MinGW-w64-runtime.txt" "$deps/mingw-w64-licenses/runtime.txt"
  cp "$deps/mingw-w64-src/mingw-w64-libraries/winpthreads/COPYING" "$deps/mingw-w64-licenses/winpthreads.txt"
  echo "$mingw_version" > "$deps/mingw-w64-licenses/VERSION"
  rm -rf "$deps/mingw-w64-src"
fi
# Windows Node of both widths and the JavaScript binding's packages, from npm.
bash "$root/tools/setup/js-deps.sh"

bash "$root/tools/services.sh" start  # the display and the namespace the prefix is made in
bash "$root/tools/wine/prefix.sh"
bash "$root/tools/services.sh" start  # its wineserver and desktop keeper
echo "setup: checkout ready"
