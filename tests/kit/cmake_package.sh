#!/usr/bin/env bash
# The kit's CMake package as a client team's MinGW project uses it (cmake_consumer/):
# configured for both widths with TorviaNative_DIR naming the kit's cmake/ folder, built,
# each program of the right machine with the kit's DLLs of its width copied beside it; the
# 64-bit one run under Wine (beside the engine stand-in rtcbridge.dll needs).
#   cmake_package.sh <kit folder> <work folder>
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
kit=$1
work=$2
[ -d "$kit" ] || { echo "FAIL: no kit at $kit (run tools/release.sh)"; exit 1; }
rm -rf "$work" && mkdir -p "$work"
status=0
for width in win32 win64; do
  case $width in
    win32) arch=i686 machine=i386 ;;
    win64) arch=x86_64 machine=amd64 ;;
  esac
  build=$work/$width
  cmake -S "$here/cmake_consumer" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-$arch.cmake" -DTorviaNative_DIR="$kit/cmake" >/dev/null
  cmake --build "$build" >/dev/null
  echo "$width: package $(cat "$build/package.txt")"
  python3 "$root/tests/static/check_pe.py" --machine $machine "$build/consumer.exe" | grep -E "^(imports|FAIL)" || true
  python3 "$root/tests/static/check_pe.py" --machine $machine "$build/consumer.exe" >/dev/null || status=1
  for dll in rtcbridge hostutil splashpage camfeed; do
    if ! cmp -s "$build/$dll.dll" "$kit/$width/bin/$dll.dll"; then
      echo "FAIL: $width: $dll.dll beside the program is not the kit's $width/bin/$dll.dll"; status=1
    fi
  done
  grep -q "^1\.[0-9.]* $width .*/$width/bin/Update.exe$" "$build/package.txt" || { echo "FAIL: $width: package variables"; status=1; }
done
cp "$kit/win64/engine-sdk-standin/ZegoExpressEngine.dll" "$work/win64/"
cd "$work/win64"
if output=$("$root/tools/wine-run" consumer.exe 2>&1 | tr -d '\r'); then
  echo "win64: $output"
else
  echo "FAIL: win64: consumer.exe exited non-zero: $output"; status=1
fi
exit $status
