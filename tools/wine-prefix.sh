#!/usr/bin/env bash
# Creates the project's Wine prefix once: 64-bit, no Mono/Gecko prompts, no crash dialog,
# no debugger on a crash, Windows font names mapped to CJK-capable fonts so GDI+ finds
# its families. A prefix made by an older version of this script gets the settings it
# lacks: the marker holds the version of the settings it carries.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
version=2
marker=$WINEPREFIX/.torvia-ready
[ "$(cat "$marker" 2>/dev/null)" = "$version" ] && exit 0

mkdir -p "$WINEPREFIX"
wineserver -p >/dev/null 2>&1 </dev/null || true  # fails when one runs already
[ -f "$marker" ] || "$WINELOADER" wineboot -i >/dev/null 2>&1 </dev/null

reg() { "$WINELOADER" reg add "$@" /f >/dev/null 2>&1 </dev/null; }
font=$(ls /usr/share/fonts/truetype/wqy/wqy-microhei.ttc >/dev/null 2>&1 && echo "WenQuanYi Micro Hei")
for name in "Microsoft YaHei" "微软雅黑" "SimSun" "新宋体" "宋体" "Tahoma" "MS Shell Dlg" "MS Shell Dlg 2" "Segoe UI" "Arial"; do
  reg 'HKCU\Software\Wine\Fonts\Replacements' /v "$name" /t REG_SZ /d "$font"
done
reg 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0
# A crash must fail the test that ran it. With winedbg as the crash debugger (Wine's
# default), a crashed program often exits with code 0: the debugger ends it. With no
# debugger, the program ends the way Windows ends it, with the exception code as exit code
# (seen from Linux: its low byte, 5 for an access violation).
reg 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /t REG_SZ /d ""
reg 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /t REG_SZ /d 1
mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
cp -n /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true

echo "$version" > "$marker"
