#!/usr/bin/env bash
# Creates the project's Wine prefix once: 64-bit, no Mono/Gecko prompts, no crash dialog,
# Windows font names mapped to CJK-capable fonts so GDI+ finds its families.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
[ -f "$WINEPREFIX/.torvia-ready" ] && exit 0

mkdir -p "$WINEPREFIX"
wineserver -p >/dev/null 2>&1 </dev/null || true  # fails when one runs already
"$WINELOADER" wineboot -i >/dev/null 2>&1 </dev/null

reg() { "$WINELOADER" reg add "$@" /f >/dev/null 2>&1 </dev/null; }
font=$(ls /usr/share/fonts/truetype/wqy/wqy-microhei.ttc >/dev/null 2>&1 && echo "WenQuanYi Micro Hei")
for name in "Microsoft YaHei" "微软雅黑" "SimSun" "新宋体" "宋体" "Tahoma" "MS Shell Dlg" "MS Shell Dlg 2" "Segoe UI" "Arial"; do
  reg 'HKCU\Software\Wine\Fonts\Replacements' /v "$name" /t REG_SZ /d "$font"
done
reg 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0
mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
cp -n /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true

touch "$WINEPREFIX/.torvia-ready"
