#!/usr/bin/env bash
# Configures and builds the named presets (default: native win32 win64).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(native win32 win64)
for p in "${presets[@]}"; do
  echo "== build $p"
  cmake --preset "$p" >"build-$p.configure.log" 2>&1 || { cat "build-$p.configure.log"; exit 1; }
  rm -f "build-$p.configure.log"
  cmake --build --preset "$p" -- -j"$(nproc)" | grep -v '^\[' || true
  test "${PIPESTATUS[0]}" -eq 0
done
