#!/bin/sh
# Runs once in the guest when the image is built: makes the 32-bit Wine prefix the runs
# start from (no Mono/Gecko, no crash dialog, Windows font names mapped to a CJK font).
export HOME=/root WINEPREFIX=/root/.wine32 WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"
set -e
start=$(date +%s)
wine wineboot -i >/dev/null 2>&1 </dev/null
reg() { wine reg add "$@" /f >/dev/null 2>&1 </dev/null; }
for name in "Microsoft YaHei" "微软雅黑" "SimSun" "新宋体" "宋体" "Tahoma" "MS Shell Dlg" "MS Shell Dlg 2" "Segoe UI" "Arial"; do
  reg 'HKCU\Software\Wine\Fonts\Replacements' /v "$name" /t REG_SZ /d "WenQuanYi Micro Hei"
done
reg 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0
mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
cp -n /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
wineserver -w
test -f "$WINEPREFIX/system.reg"
touch "$WINEPREFIX/.lane32-ready"
echo "LANE32-BAKE-OK $(( $(date +%s) - start )) s"
