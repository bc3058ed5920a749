#!/bin/sh
# Runs once in the guest when the image is built: makes the 32-bit Wine prefix the runs
# start from (no Mono/Gecko, no crash dialog or debugger, no window manager, Windows font
# names mapped to a CJK font).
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
# The host prefixes' settings (tools/wine/prefix.sh) in one regedit (each program start
# costs seconds here): the font replacements, no crash dialog, no window manager (Wine
# otherwise waits up to 2 s for one each time a top-level window is hidden or destroyed)
# and no crash debugger (with winedbg a crashed program can end with exit code 0 and pass).
# A version 5 file in UTF-16 (with its byte order mark) carries the Chinese names intact.
{
  printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]'
  for name in "Microsoft YaHei" "微软雅黑" "SimSun" "新宋体" "宋体" "Tahoma" "MS Shell Dlg" "MS Shell Dlg 2" "Segoe UI" "Arial"; do
    printf '"%s"="WenQuanYi Micro Hei"\r\n' "$name"
  done
  printf '%s\r\n' '' '[HKEY_CURRENT_USER\Software\Wine\WineDbg]' '"ShowCrashDialog"=dword:00000000' '' \
    '[HKEY_CURRENT_USER\Software\Wine\X11 Driver]' '"Managed"="N"' '' \
    '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\AeDebug]' '"Debugger"=""' '"Auto"="1"' ''
} >/tmp/lane-settings.utf8
{ printf '\377\376'; iconv -f UTF-8 -t UTF-16LE /tmp/lane-settings.utf8; } >/tmp/lane-settings.reg
step wine regedit /S 'Z:\tmp\lane-settings.reg'
mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
cp -n /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null
step wineserver -w
test -f "$WINEPREFIX/system.reg" || { echo "LANE32-BAKE-FAILED no system.reg"; exit 1; }
touch "$WINEPREFIX/.lane32-ready"
echo "LANE32-BAKE-OK $(( $(date +%s) - start )) s"
