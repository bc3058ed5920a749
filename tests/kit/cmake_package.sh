#!/usr/bin/env bash
# The kit's CMake package as client teams' projects use it (cmake_consumer/), by real
# configure runs, each with the kit on CMAKE_PREFIX_PATH:
#   mingw-win32, mingw-win64  the project's MinGW cross toolchains, which keep packages to
#                             their root (CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY): built, the
#                             program of the right machine with the kit's DLLs of its width
#                             copied beside it, the 64-bit one run under Wine (beside the
#                             engine stand-in rtcbridge.dll needs)
#   clang-msvc-win32/win64    clang's GNU driver targeting *-windows-msvc, and
#   clang-cl-win64            clang-cl: configured, the program linked with the MSVC .lib
# Every case: the package's version and width, the .lib or .dll.a its ABI takes, and the
# caller's minimum version and policies unchanged by find_package.
#   cmake_package.sh <kit folder> <work folder>
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
kit=$1
work=$2
[ -d "$kit" ] || { echo "FAIL: no kit at $kit (run tools/release.sh)"; exit 1; }
version=${kit##*/torvia-native-}
rm -rf "$work" && mkdir -p "$work"
# toolchain <file> <compiler> <target>: a clang toolchain file (compiler checks compile only:
# there is no MSVC C library here to link them against).
toolchain() {
  cat > "$1" <<TC
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR $([ "${3%%-*}" = x86_64 ] && echo AMD64 || echo X86))
set(CMAKE_C_COMPILER $2)
set(CMAKE_C_COMPILER_TARGET $3)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
TC
}
clang=$(command -v clang-14 || command -v clang)
clang_cl=$(command -v clang-cl-14 || command -v clang-cl)
status=0
fail() { echo "FAIL: $case: $*"; status=1; }
for case in mingw-win32 mingw-win64 clang-msvc-win32 clang-msvc-win64 clang-cl-win64; do
  width=${case##*-}
  build=$work/$case
  case $case in
    mingw-win32) tc=$root/cmake/toolchains/mingw-i686.cmake implib=dll.a ;;
    mingw-win64) tc=$root/cmake/toolchains/mingw-x86_64.cmake implib=dll.a ;;
    clang-msvc-win32) tc=$work/$case.cmake implib=lib; toolchain "$tc" "$clang" i686-pc-windows-msvc ;;
    clang-msvc-win64) tc=$work/$case.cmake implib=lib; toolchain "$tc" "$clang" x86_64-pc-windows-msvc ;;
    clang-cl-win64) tc=$work/$case.cmake implib=lib; toolchain "$tc" "$clang_cl" x86_64-pc-windows-msvc ;;
  esac
  if ! output=$(cmake -S "$here/cmake_consumer" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
                  -DCMAKE_TOOLCHAIN_FILE="$tc" -DCMAKE_PREFIX_PATH="$kit" 2>&1); then
    echo "$output" | tail -20; fail "configure failed"; continue
  fi
  echo "$case: package $(cat "$build/package.txt")"
  grep -qx "$version $width $kit/$width/bin/Update.exe" "$build/package.txt" || fail "package variables"
  policies=$(sed 's/^[a-z]* //' "$build/policy.txt" | sort -u)
  [ "$policies" = "3.25 CMP0140=NEW" ] || fail "find_package changed the caller's settings: $(tr '\n' ';' < "$build/policy.txt")"
  # What the linker is given: the kit's import library of this width and ABI for each DLL.
  linked=$(grep -o "$kit/[^ ]*\.\(lib\|dll\.a\)" "$build/build.ninja" | sort -u | tr '\n' ' ')
  want=$(for dll in camfeed hostutil rtcbridge splashpage; do printf '%s ' "$kit/$width/lib/$dll.$implib"; done)
  [ "$linked" = "$want" ] || fail "links $linked, expected $want"
  echo "$case: links ${linked//$kit\//}"
  [ "${case%%-*}" = mingw ] || continue
  cmake --build "$build" >/dev/null || { fail "build failed"; continue; }
  case $width in win32) machine=i386 ;; win64) machine=amd64 ;; esac
  python3 "$root/tests/static/check_pe.py" --machine $machine "$build/consumer.exe" | grep -E "^(imports|FAIL)" || true
  python3 "$root/tests/static/check_pe.py" --machine $machine "$build/consumer.exe" >/dev/null || status=1
  for dll in rtcbridge hostutil splashpage camfeed; do
    cmp -s "$build/$dll.dll" "$kit/$width/bin/$dll.dll" || fail "$dll.dll beside the program is not the kit's $width/bin/$dll.dll"
  done
done
case=mingw-win64
cp "$kit/win64/engine-sdk-standin/ZegoExpressEngine.dll" "$work/mingw-win64/"
cd "$work/mingw-win64"
if output=$("$root/tools/wine/run" consumer.exe 2>&1 | tr -d '\r'); then
  echo "win64: $output"
else
  fail "consumer.exe exited non-zero: $output"
fi
exit $status
