#!/bin/sh
# The updater tests' local HTTPS service inside the guest, on the guest's own
# 127.0.0.1:443 (the guest has no network card: nothing of it leaves the guest). The host
# made the certificates and signed installers (Update/tests/e2e/service.sh files) and put
# them in /lane/update_service with the server (update_service.py): where the tests look,
# beside their bin folder. What the host's service.sh does to its prefix is done here.
#   update-service.sh disk    before the wineserver starts: "localhost" and the full disk
#   update-service.sh start   once Wine is warm: the test CA, drive U: and its links, the share, the server
#   update-service.sh stop
S=/lane/update_service

case "$1" in
disk)
  # A bare Debian root has no hosts file (its installer writes one): the one it writes.
  grep -qw localhost /etc/hosts 2>/dev/null ||
    printf '127.0.0.1\tlocalhost\n::1\tlocalhost ip6-localhost ip6-loopback\n' >>/etc/hosts
  # The full-disk test's 64 KiB file system: mounted before the wineserver starts, or
  # the server, which creates the files, would not see it.
  mkdir -p "$S/full-disk"
  mount -t tmpfs -o size=64k tmpfs "$S/full-disk"
  ;;
start)
  # Only this prefix trusts the test CA (the run's overlay is thrown away after it).
  wine /lane/bin/trust_root.exe 'Z:\lane\update_service\test-root.der' >/dev/null 2>&1 </dev/null ||
    { echo "update service: trusting the test CA failed"; exit 1; }
  # Drive U: for the drive-root tests; \\evil-host\share (Wine reaches a network share
  # through dosdevices/unc/<server>/<share>).
  mkdir -p "$S/drive-u" "$S/unc-share" "$WINEPREFIX/dosdevices/unc/evil-host"
  ln -sfn "$S/drive-u" "$WINEPREFIX/dosdevices/u:"
  # Links on drive U: for the install-directory tests, as service.sh makes them.
  mkdir -p "$S/link-target/inside" "$S/drive-u/has-linked-vela"
  ln -sfn "$S/link-target" "$S/drive-u/linked-folder"
  ln -sfn "$S/link-target" "$S/drive-u/has-linked-vela/VELA"
  ln -sfn "$S/link-target" "$WINEPREFIX/drive_c/ProgramData/VELA_Update_00000000000000000000000000000004"
  ln -sfn "$S/unc-share" "$WINEPREFIX/dosdevices/unc/evil-host/share"
  rm -f "$S/ready"
  python3 "$S/update_service.py" "$S" >"$S/server.log" 2>&1 </dev/null &
  echo $! >"$S/server.pid"
  # Python's start under emulation: a few seconds.
  i=0
  while [ ! -f "$S/ready" ] && [ $i -lt 300 ]; do sleep 0.2; i=$((i + 1)); done
  [ -f "$S/ready" ] || { echo "update service: no server"; cat "$S/server.log"; exit 1; }
  ;;
stop)
  [ -f "$S/server.pid" ] && kill "$(cat "$S/server.pid")" 2>/dev/null
  mountpoint -q "$S/full-disk" && umount "$S/full-disk"
  # What the server saw, for a failing test's story.
  cp "$S/server.log" /lane/results/update_service.log 2>/dev/null
  ;;
esac
exit 0
