#!/usr/bin/env bash
# Configures and builds the named presets (default: native release-win32 win64). Presets of
# one toolchain build one after the other, the kit's release build first: a width's test
# build compiles the deliverables with the same flags, so the compiler cache hands it the
# release build's objects instead of compiling them twice. The toolchains' streams run side
# by side (configuring and linking are serial work; two streams keep both cores busy).
# Each preset's output is shown when it ends; exits non-zero when any build failed.
# TORVIA_BUILD_TIMES=FILE appends "preset seconds cpu-seconds" per preset to FILE.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
# ccache (when present) keeps compile results across checkouts and CI runs: paths are
# taken relative to the checkout, so two clones share them. Depend mode: a compile the
# cache does not hold runs once, without a preprocessor pass first (about a tenth of a
# compile when the cache is cold); the compiler's own dependency list names the headers.
launcher=()
if command -v ccache >/dev/null; then
  cc="env;CCACHE_BASEDIR=$root;CCACHE_NOHASHDIR=1;CCACHE_DEPEND=1;ccache"
  launcher=("-DCMAKE_C_COMPILER_LAUNCHER=$cc" "-DCMAKE_CXX_COMPILER_LAUNCHER=$cc")
fi
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(native release-win32 win64)

# ticks: the CPU time (user and system) of this shell's finished children, in clock ticks
# (read in this shell: a command substitution would be a shell of its own).
child_ticks() { local s; read -ra s </proc/$BASHPID/stat; ticks=$(( s[15] + s[16] )); }
build() {
  local s c
  s=$(date +%s); child_ticks; c=$ticks
  cmake --preset "$1" "${launcher[@]}" || return 1
  cmake --build --preset "$1" -- -j"$(nproc)" || return 1
  if [ -n "${TORVIA_BUILD_TIMES:-}" ]; then
    child_ticks
    echo "$1 $(( $(date +%s) - s )) $(( (ticks - c) / $(getconf CLK_TCK) ))" >>"$TORVIA_BUILD_TIMES"
  fi
}

# Streams: one per toolchain, its presets in the order kit, tests; a preset of no known
# toolchain is a stream of its own.
stream_of() {
  case "$1" in
    release-win32|win32-tests) echo i686 ;;
    release-win64|win64) echo x86_64 ;;
    native|fuzz) echo host ;;
    *) echo "$1" ;;
  esac
}
rank_of() { case "$1" in release-*) echo 0 ;; *) echo 1 ;; esac; }
declare -A streams=()
order=()
for p in $(for p in "${presets[@]}"; do echo "$(rank_of "$p") $p"; done | sort -s -k1,1n | cut -d' ' -f2); do
  s=$(stream_of "$p")
  [ -n "${streams[$s]+x}" ] || order+=("$s")
  streams[$s]="${streams[$s]:-} $p"
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
declare -A pid_of=()
for s in "${order[@]}"; do
  (
    for p in ${streams[$s]}; do
      if build "$p" >"$out/$p.log" 2>&1; then echo ok >"$out/$p.status"; else echo failed >"$out/$p.status"; fi
    done
  ) &
  pid_of[$s]=$!
done
status=0
for p in "${presets[@]}"; do
  s=$(stream_of "$p")
  # The preset's result is there once its stream has built it (or stopped before it).
  while [ ! -f "$out/$p.status" ] && kill -0 "${pid_of[$s]}" 2>/dev/null; do sleep 1; done
  echo "== build $p"
  if [ "$(cat "$out/$p.status" 2>/dev/null)" = ok ]; then
    grep -v '^\[\|^-- \|^$\|^Preset CMake variables\|^  CMAKE_\|^  TORVIA_' "$out/$p.log" || true
  else
    cat "$out/$p.log" 2>/dev/null; status=1
  fi
done
wait
exit $status
