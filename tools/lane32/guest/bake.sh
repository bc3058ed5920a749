#!/bin/sh
# Runs once in the guest when the image is built: makes the 32-bit Wine prefix the runs
# start from (no Mono/Gecko, no crash dialog, Windows font names mapped to a CJK font).
export HOME=/root WINEPREFIX=/root/.wine32 WINEARCH=win32 WINEDEBUG=-all LANG=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"
start=$(date +%s)
log=/lane/bake-wine.log
step() {
  "$@" >>"$log" 2>&1 </dev/null
  rc=$?
  echo "LANE32-BAKE-STEP rc=$rc $(( $(date +%s) - start ))s: $*"
  if [ $rc -ne 0 ]; then tail -40 "$log"; exit 1; fi
}
rm -rf "$WINEPREFIX"
# Without an X display wineboot's explorer and RpcSs fail to start and it times out (53).
Xvfb :1 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
export DISPLAY=:1
i=0
while [ ! -e /tmp/.X11-unix/X1 ] && [ $i -lt 150 ]; do sleep 0.2; i=$((i + 1)); done
# Under emulation on a loaded machine wineboot can outlast the loader's wait for it (the
# caller then ends with 53 while wineboot goes on): let it finish, then prove the prefix.
wine wineboot -i >>"$log" 2>&1 </dev/null
echo "LANE32-BAKE-STEP rc=$? $(( $(date +%s) - start ))s: wineboot -i"
step wineserver -w
step wine cmd /c exit
for name in "Microsoft YaHei" "微软雅黑" "SimSun" "新宋体" "宋体" "Tahoma" "MS Shell Dlg" "MS Shell Dlg 2" "Segoe UI" "Arial"; do
  step wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$name" /t REG_SZ /d "WenQuanYi Micro Hei" /f
done
step wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
cp -n /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null
step wineserver -w
test -f "$WINEPREFIX/system.reg" || { echo "LANE32-BAKE-FAILED no system.reg"; exit 1; }
touch "$WINEPREFIX/.lane32-ready"
echo "LANE32-BAKE-OK $(( $(date +%s) - start )) s"
