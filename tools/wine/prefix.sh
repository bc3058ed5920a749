#!/usr/bin/env bash
# Creates the project's Wine prefix once: 64-bit, no Mono/Gecko prompts, no crash dialog,
# Windows font names mapped to CJK-capable fonts so GDI+ finds its families. Settings
# added later are applied to an existing prefix once (.torvia-settings holds their level).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
settings=3
[ -f "$WINEPREFIX/.torvia-ready" ] && [ "$(cat "$WINEPREFIX/.torvia-settings" 2>/dev/null)" = "$settings" ] && exit 0

reg() { torvia_netns_exec "$WINELOADER" reg add "$@" /f >/dev/null 2>&1 </dev/null; }
if [ ! -f "$WINEPREFIX/.torvia-ready" ]; then
  # A prefix without the mark was left half made (a run stopped during wineboot: its
  # system folder lacks kernel32.dll and every program fails to start): start over.
  if [ -d "$WINEPREFIX" ]; then
    { torvia_netns_exec wineserver -k && torvia_netns_exec wineserver -w; } >/dev/null 2>&1 </dev/null || true
    rm -rf "$WINEPREFIX"
  fi
  mkdir -p "$WINEPREFIX"
  torvia_wineserver_start || true  # fails when one runs already
  torvia_netns_exec "$WINELOADER" wineboot -i >/dev/null 2>&1 </dev/null

  font=$(ls /usr/share/fonts/truetype/wqy/wqy-microhei.ttc >/dev/null 2>&1 && echo "WenQuanYi Micro Hei")
  for name in "Microsoft YaHei" "微软雅黑" "SimSun" "新宋体" "宋体" "Tahoma" "MS Shell Dlg" "MS Shell Dlg 2" "Segoe UI" "Arial"; do
    reg 'HKCU\Software\Wine\Fonts\Replacements' /v "$name" /t REG_SZ /d "$font"
  done
  reg 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0
  mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
  cp -n /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  touch "$WINEPREFIX/.torvia-ready"
fi

# Level 2: the display has no window manager, so no window is left to one: Wine otherwise
# waits up to 2 s for a manager's answer each time a top-level window is hidden or destroyed.
reg 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N

# Level 3: no crash debugger, so a crash fails the test that ran it. With winedbg (Wine's
# default) a crashed program often exits with code 0: the debugger ends it. With none, the
# program ends the way Windows ends it, with the exception code as exit code (seen from
# Linux: its low byte, 5 for an access violation).
reg 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /t REG_SZ /d ""
reg 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /t REG_SZ /d 1
echo "$settings" > "$WINEPREFIX/.torvia-settings"
# The session that made or changed the prefix ends here: its desktop process started
# before the prefix was complete and never serves the shell's automation objects
# (CLSID_ShellWindows is then "not registered", 0x80040154, for the rest of the session),
# and settings read at start-up apply only to processes started afterwards.
# tools/services.sh start begins the checkout's session anew.
{ torvia_netns_exec wineserver -k && torvia_netns_exec wineserver -w; } >/dev/null 2>&1 </dev/null || true
