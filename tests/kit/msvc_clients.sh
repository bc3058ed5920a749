#!/usr/bin/env bash
# Each kit client built as a client team's MSVC build would build it, from the kit alone:
# clang in MSVC mode (the MSVC ABI, MSVC's name decoration and calling conventions)
# against the kit's header, linked by lld-link against the kit's .lib, for both widths.
# The 64-bit clients then run under Wine against the kit's DLLs.
#   msvc_clients.sh <kit folder> <work folder>
# Without the MSVC C library here, the clients compile freestanding against two small
# stand-in headers (include/: printf, strcmp from msvcrt.dll) and start at a tiny entry
# point (entry.c); kernel32 and msvcrt import libraries are made from .def files.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export KIT_CHECKS=$here
root=$(cd "$here/../.." && pwd)
kit=$1
work=$2
[ -d "$kit" ] || { echo "FAIL: no kit at $kit (run tools/release.sh)"; exit 1; }
clang=$(command -v clang-14 || command -v clang)
lld_link=$(command -v lld-link-14 || command -v lld-link)
dlltool=$(command -v llvm-dlltool-14 || command -v llvm-dlltool)
rm -rf "$work" && mkdir -p "$work"
status=0
for width in win32 win64; do
  case $width in
    win32) target=i686-pc-windows-msvc; machine=i386; lldmachine=x86 ;;
    win64) target=x86_64-pc-windows-msvc; machine=i386:x86-64; lldmachine=x64 ;;
  esac
  out=$work/$width
  mkdir -p "$out"
  "$dlltool" -m "$machine" -d "$here/msvc/msvcrt.def" -l "$out/msvcrt.lib"
  # ExitProcess is __stdcall: decorated (@4) for x86 only.
  if [ $width = win32 ]; then
    "$dlltool" -m "$machine" -k -d "$here/msvc/kernel32.def" -l "$out/kernel32.lib"
  else
    sed 's/@[0-9]*$//' "$here/msvc/kernel32.def" > "$out/kernel32.def"
    "$dlltool" -m "$machine" -d "$out/kernel32.def" -l "$out/kernel32.lib"
  fi
  cflags=(--target="$target" -ffreestanding -nostdlibinc -isystem "$here/msvc/include"
          -I "$kit/$width/include" -Wall -Wextra -Werror -O0)
  "$clang" "${cflags[@]}" -c "$here/msvc/entry.c" -o "$out/entry.obj"
  # Each export's address fits its PFN_ typedef exactly (C++ refuses any difference).
  for dll in camfeed splashpage rtcbridge hostutil; do
    check=$out/${dll}_typedefs.c
    { echo "#include \"$dll.h\""
      grep -o '__cdecl\* PFN_[A-Za-z0-9_]*' "$kit/$width/include/$dll.h" | sed 's/^.*PFN_/PFN_/' | sort -u |
        sed 's/^PFN_\(.*\)$/PFN_\1 p_\1 = \&\1;/'; } > "$check"
    for lang in c c++; do "$clang" "${cflags[@]}" -x "$lang" -fsyntax-only "$check"; done
  done
  for dll in camfeed splashpage rtcbridge hostutil; do
    for lang in c c++; do
      suffix=${lang/c++/cxx}
      exe=$out/${dll}_client_$suffix.exe
      "$clang" "${cflags[@]}" -x "$lang" -c "$kit/samples/${dll}_client.c" -o "$out/$dll.$suffix.obj"
      # /SAFESEH is lld-link's default for x86: every object and library must allow it.
      "$lld_link" -nologo -machine:$lldmachine -subsystem:console -entry:mainCRTStartup -nodefaultlib \
        -out:"$exe" "$out/$dll.$suffix.obj" "$out/entry.obj" "$kit/$width/lib/$dll.lib" \
        "$out/msvcrt.lib" "$out/kernel32.lib"
      echo "$width: built $(basename "$exe") with clang --target=$target and lld-link against lib/$dll.lib"
      # Every function the client takes the address of is imported by its undecorated name
      # from the DLL, and the DLL exports each of them (the 32-bit ones cannot run here).
      python3 - "$exe" "$kit/$width/bin/$dll.dll" <<'PY' || status=1
import os, struct, sys
sys.path.insert(0, os.path.join(os.environ["KIT_CHECKS"], "..", "static"))
from check_pe import Pe
exe, dll = (Pe(open(p, "rb").read()) for p in sys.argv[1:3])
rva = exe.dirs[1][0]
o, names = exe.off(rva), []
while True:
    ilt, _, _, name_rva, iat = struct.unpack_from("<IIIII", exe.data, o)
    if name_rva == 0:
        break
    if exe.cstr(name_rva).lower() == os.path.basename(sys.argv[2]).lower():
        p, size = exe.off(ilt or iat), 8 if exe.magic == 0x20B else 4
        while True:
            entry = struct.unpack_from("<Q" if size == 8 else "<I", exe.data, p)[0]
            if entry == 0:
                break
            names.append(exe.cstr((entry & 0x7FFFFFFF) + 2))
            p += size
    o += 20
missing = sorted(set(names) - set(dll.exports()))
if missing or sorted(names) != sorted(dll.exports()):
    print("FAIL: %s imports %s; %s exports %s" % (sys.argv[1], sorted(names), sys.argv[2], sorted(dll.exports())))
    sys.exit(1)
PY
    done
  done
done
# Run the 64-bit clients beside the kit's DLLs (and the engine stand-in rtcbridge needs).
run=$work/win64/run
mkdir -p "$run"
cp "$kit"/win64/bin/*.dll "$kit"/win64/engine-sdk-standin/ZegoExpressEngine.dll "$work"/win64/*.exe "$run/"
cd "$run"
for exe in *_client_*.exe; do
  if output=$("$root/tools/wine-run" "$exe" 2>&1 | tr -d '\r'); then
    echo "win64: $exe: $output"
  else
    echo "FAIL: win64: $exe exited non-zero: $output"
    status=1
  fi
done
exit $status
