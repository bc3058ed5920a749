#!/usr/bin/env bash
# Each kit client built as a client team's MSVC build would build it, from the kit alone:
# clang in MSVC mode (the MSVC ABI, MSVC's name decoration and calling conventions)
# against the kit's header, linked by lld-link against the kit's .lib, for both widths.
# The kit's samples are built the same way, as C and as C++. The 64-bit clients and
# samples then run under Wine against the kit's DLLs, each asserting its outcome.
#   msvc_clients.sh <kit folder> <work folder> <credential key> <credential IV>
# (the key and IV, as a client team holds them, make the voice sample's credential from the
# sign the kit's engine stand-in names, as the kit's credential.md says).
# Without the MSVC C library and Windows SDK here, they compile freestanding against small
# stand-in headers (include/: the C library functions from msvcrt.dll, the part of the
# SDK the samples use) and start at a tiny entry point (entry.c); the system's import
# libraries are made from .def files.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export KIT_CHECKS=$here
root=$(cd "$here/../.." && pwd)
kit=$1
work=$2
credential_key=$3 credential_iv=$4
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
  # The system's functions are __stdcall: decorated (@n) for x86 only.
  for system in kernel32 user32 shell32; do
    if [ $width = win32 ]; then
      "$dlltool" -m "$machine" -k -d "$here/msvc/$system.def" -l "$out/$system.lib"
    else
      sed 's/@[0-9]*$//' "$here/msvc/$system.def" > "$out/$system.def"
      "$dlltool" -m "$machine" -d "$out/$system.def" -l "$out/$system.lib"
    fi
  done
  cflags=(--target="$target" -ffreestanding -nostdlibinc -isystem "$here/msvc/include"
          -I "$kit/$width/include" -Wall -Wextra -Wpedantic -Werror -O0)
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
import os, sys
sys.path.insert(0, os.path.join(os.environ["KIT_CHECKS"], "..", "static"))
from check_pe import Pe
exe, dll = (Pe(open(p, "rb").read()) for p in sys.argv[1:3])
names = next((f for d, f in exe.imported_functions().items()
              if d.lower() == os.path.basename(sys.argv[2]).lower()), [])
missing = sorted(set(names) - set(dll.exports()))
if missing or sorted(names) != sorted(dll.exports()):
    print("FAIL: %s imports %s; %s exports %s" % (sys.argv[1], sorted(names), sys.argv[2], sorted(dll.exports())))
    sys.exit(1)
PY
    done
  done
  # The samples (and the test's own user of the updater sample), linked against every
  # kit library and the system's: each imports only what it calls.
  for src in "$kit"/samples/*.c "$here/msvc/answer_update.c"; do
    case $src in *_client.c) continue ;; esac
    sample=$(basename "$src" .c)
    for lang in c c++; do
      suffix=${lang/c++/cxx}
      exe=$out/$sample.exe
      [ $lang = c ] || exe=$out/${sample}_cxx.exe
      "$clang" "${cflags[@]}" -x "$lang" -c "$src" -o "$out/$sample.$suffix.obj"
      "$lld_link" -nologo -machine:$lldmachine -subsystem:console -entry:mainCRTStartup -nodefaultlib \
        -out:"$exe" "$out/$sample.$suffix.obj" "$out/entry.obj" "$kit"/$width/lib/*.lib \
        "$out/msvcrt.lib" "$out/kernel32.lib" "$out/user32.lib" "$out/shell32.lib"
    done
    echo "$width: built sample $sample as C and C++ with clang --target=$target and lld-link"
  done
done
# Run the 64-bit clients and samples beside the kit's binaries (and the engine stand-in
# rtcbridge needs). Wine cannot show: the elevation prompt (every process is elevated) and
# the tray icon's clicks (no user to click; the icon's 200 event is shown).
run=$work/win64/run
mkdir -p "$run"
cp "$kit"/win64/bin/* "$kit"/win64/engine-sdk-standin/ZegoExpressEngine.dll "$work"/win64/*.exe "$run/"
cd "$run"
engine_sign=$(sed -n 's/^Accepted application sign: //p' "$kit/win64/engine-sdk-standin/README.txt")
[ -n "$engine_sign" ] || { echo "FAIL: win64/engine-sdk-standin/README.txt names no accepted sign"; exit 1; }
TORVIA_CREDENTIAL=$(printf '%s' "$engine_sign" | openssl enc -aes-256-cbc -base64 -A \
  -K "$(printf '%s' "$credential_key" | od -An -tx1 | tr -d ' \n')" \
  -iv "$(printf '%s' "$credential_iv" | od -An -tx1 | tr -d ' \n')")
export TORVIA_CREDENTIAL
export TORVIA_UPDATE_JOB='{"url":"vela/client/vela.exe","host":"not-allowed.example","version":"2.0.1","isUpdate":true}'
for exe in *_client_*.exe load_at_run_time.exe voice_session.exe splash_shown.exe tray.exe answer_update.exe; do
  if output=$("$root/tools/wine/run" "$exe" 2>&1 | tr -d '\r'); then
    echo "win64: $exe: $output"
  else
    echo "FAIL: win64: $exe exited non-zero: $output"
    status=1
  fi
done
exit $status
