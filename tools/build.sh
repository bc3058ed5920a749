#!/usr/bin/env bash
# Configures and builds the named presets (default: native win32 win64).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
# ccache (when present) keeps compile results across checkouts and CI runs: paths are
# taken relative to the checkout, so two clones share them.
launcher=()
if command -v ccache >/dev/null; then
  cc="env;CCACHE_BASEDIR=$root;CCACHE_NOHASHDIR=1;ccache"
  launcher=("-DCMAKE_C_COMPILER_LAUNCHER=$cc" "-DCMAKE_CXX_COMPILER_LAUNCHER=$cc")
fi
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(native win32 win64)
for p in "${presets[@]}"; do
  echo "== build $p"
  cmake --preset "$p" "${launcher[@]}" >"build-$p.configure.log" 2>&1 || { cat "build-$p.configure.log"; exit 1; }
  rm -f "build-$p.configure.log"
  # Progress lines hidden; the build's own status decides (under pipefail, "|| true"
  # would hide a failed build).
  set +e
  cmake --build --preset "$p" -- -j"$(nproc)" | grep -v '^\['
  status=${PIPESTATUS[0]}
  set -e
  [ "$status" -eq 0 ] || { echo "build $p failed" >&2; exit "$status"; }
done
