#!/usr/bin/env bash
# The JavaScript binding's dependencies, idempotent, from the npm registry by the pinned
# versions of their package-lock.json files, through npm's cache on this machine (a second
# installation on the machine asks the registry nothing):
#   .deps/js/node_modules     js/package.json's packages (koffi, TypeScript, Node's types)
#   .deps/node-win/node_modules/node-win-{x64,x86}/bin/node.exe
#                             Windows Node of both widths (tools/setup/js-deps/package.json): the
#                             64-bit one runs the binding's tests under wine64, the 32-bit
#                             one in the 32-bit lane
# Nothing's install scripts run: koffi ships its prebuilt Windows modules in its package.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
deps=$root/.deps

# install <package folder> <target folder> [npm options]: npm ci of that package.json and
# package-lock.json into the target, skipped when the target holds that lock already.
install() {
  local from=$1 to=$2 stamp
  shift 2
  stamp=$(cat "$from/package.json" "$from/package-lock.json" | sha256sum | cut -d' ' -f1)
  if [ -f "$to/.installed" ] && [ "$(cat "$to/.installed")" = "$stamp" ] && [ -d "$to/node_modules" ]; then
    return 0
  fi
  rm -rf "$to" && mkdir -p "$to"
  cp "$from/package.json" "$from/package-lock.json" "$to/"
  (cd "$to" && npm ci --prefer-offline --ignore-scripts --no-audit --no-fund --loglevel=error "$@" >/dev/null) ||
    { echo "js-deps: npm ci of $from failed" >&2; rm -rf "$to"; return 1; }
  echo "$stamp" >"$to/.installed"
}

# The machine's Node.js and npm (this kind of machine comes with them; else Debian's).
if ! command -v npm >/dev/null; then
  apt-get install -y -qq --no-install-recommends nodejs npm >/dev/null
fi
install "$root/js" "$deps/js"
# The Windows builds declare os win32: --force installs them here anyway. Both name their
# program "node": no links in .bin (nothing here runs them by that name).
install "$root/tools/setup/js-deps" "$deps/node-win" --force --no-bin-links
for width in x64 x86; do
  [ -f "$deps/node-win/node_modules/node-win-$width/bin/node.exe" ] ||
    { echo "js-deps: node-win-$width has no bin/node.exe" >&2; exit 1; }
done
echo "js-deps: ready"
