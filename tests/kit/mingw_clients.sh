#!/usr/bin/env bash
# Every kit sample and kit client built from the kit alone as a MinGW client team would
# build it: the width's GCC with the real MinGW-w64 Windows headers, as C and as C++, under
# -Wall -Wextra -Wpedantic -Werror (GCC's -Wcast-function-type, in -Wextra, and -Wpedantic
# are what a cast of GetProcAddress or of an export's address trips), linked against the
# kit's MinGW import libraries. (kit.msvc_clients builds and runs them as MSVC clients.)
#   mingw_clients.sh <kit folder> <work folder>
set -euo pipefail
kit=$1
work=$2
[ -d "$kit" ] || { echo "FAIL: no kit at $kit (run tools/release.sh)"; exit 1; }
rm -rf "$work" && mkdir -p "$work"
status=0
for width in win32 win64; do
  case $width in win32) triple=i686-w64-mingw32 ;; win64) triple=x86_64-w64-mingw32 ;; esac
  for src in "$kit"/samples/*.c; do
    name=$(basename "$src" .c)
    for lang in c c++; do
      compiler=$triple-gcc-posix
      [ $lang = c ] || compiler=$triple-g++-posix
      exe=$work/$width-$name-${lang/c++/cxx}.exe
      if ! output=$("$compiler" -x $lang -std=$([ $lang = c ] && echo c11 || echo c++17) -Wall -Wextra -Wpedantic -Werror \
                      -I "$kit/$width/include" -c "$src" -o "$exe.o" 2>&1) ||
         ! output=$("$compiler" "$exe.o" -o "$exe" -static-libgcc "$kit"/$width/lib/*.dll.a -luser32 -lshell32 2>&1); then
        echo "$output"; echo "FAIL: $width: $name as $lang"; status=1
      fi
    done
  done
  echo "$width: built $(ls "$kit"/samples/*.c | wc -l) samples as C and C++ with $triple GCC, -Wall -Wextra -Wpedantic -Werror"
done
exit $status
