#!/usr/bin/env bash
# Configures and builds the named presets (default: native win32 win64), all at once:
# configuring and linking are serial work, so presets side by side keep both cores busy.
# Each preset's output is shown when it ends; exits non-zero when any build failed.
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
build() {
  cmake --preset "$1" "${launcher[@]}" || return 1
  cmake --build --preset "$1" -- -j"$(nproc)"
}
pids=()
for p in "${presets[@]}"; do
  build "$p" >"build-$p.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!presets[@]}"; do
  p=${presets[$i]}
  echo "== build $p"
  if wait "${pids[$i]}"; then
    grep -v '^\[\|^-- \|^$\|^Preset CMake variables\|^  CMAKE_\|^  TORVIA_' "build-$p.log" || true
  else
    cat "build-$p.log"; status=1
  fi
  rm -f "build-$p.log"
done
exit $status
