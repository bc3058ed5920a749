#!/usr/bin/env bash
# The updater tests' local update service.
#   service.sh start <state dir> <bin dir>: test CAs and certificates (made once),
#     the installers signed every way the tests need, the test CA trusted inside this
#     checkout's Wine prefix only, drive U: for the drive-root test (with two links on
#     it), the share
#     \\evil-host\share for the tests' network folders, the full disk of the checkout's
#     services (tools/services.sh) as full-disk/ for the write-error test, and the HTTPS
#     server on 127.0.0.1:443 in the background, inside the checkout's network namespace
#     (tools/services.sh): every checkout has a port 443 of its own, which its Wine
#     programs reach because its wineserver runs in the same namespace.
#   service.sh stop <state dir>: ends that server (by its process id).
#   service.sh files <state dir> <bin dir>: only the certificates and signed installers
#     (no prefix, no server): what the 32-bit lane carries into its guest, which trusts
#     the CA and runs the server itself (tools/lane32/guest/update-service.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cmd=$1 state=$2
mkdir -p "$state"
[ "$cmd" = files ] || source "$here/../../../tools/wine/env.sh"
winpath() { printf 'Z:%s' "$(realpath "$1" | tr / '\\')"; }

stop() {
  if [ -f "$state/server.pid" ]; then
    kill "$(cat "$state/server.pid")" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$(cat "$state/server.pid")" 2>/dev/null || break; sleep 0.1; done
    rm -f "$state/server.pid"
  fi
  rm -f "$state/ready" "$state/tls_mode"
}

if [ "$cmd" = stop ]; then stop; exit 0; fi
bin=$(cd "$3" && pwd)  # before the cd into the state folder
[ "$cmd" = files ] || stop

# ---- certificates (kept between runs so the prefix trusts one stable CA) ----
cd "$state"
source "$here/../../../tools/test/test-certs.sh"
tlsserver=$'basicConstraints=CA:false\nkeyUsage=critical,digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\nsubjectAltName=DNS:localhost,IP:127.0.0.1'
ca test-root "/CN=Torvia Test Root CA/O=Torvia Tests"
ca rogue-root "/CN=Rogue Root CA/O=Nobody"
leaf server test-root "/CN=localhost" "$tlsserver"
leaf rogue-server rogue-root "/CN=localhost" "$tlsserver"
leaf signer test-root "/CN=Brennock Software Co.,Ltd/O=Brennock Software Co.,Ltd" "$codesign"
leaf signer-case test-root "/CN=BRENNOCK software co.,ltd" "$codesign"
leaf signer-other test-root "/CN=Other Publisher Ltd" "$codesign"
leaf signer-rogue rogue-root "/CN=Brennock Software Co.,Ltd" "$codesign"
openssl x509 -in test-root.crt -outform DER -out test-root.der

# ---- installers ----
rm -rf served && mkdir served
cp "$bin/fake_installer.exe" served/unsigned.exe
sign() {  # sign <cert> <out>
  osslsigncode sign -certs "$1.chain.pem" -key "$1.key" -h sha256 -n "VELA Setup" \
    -in served/unsigned.exe -out "served/$2" >/dev/null
}
sign signer good.exe
sign signer-case case.exe
sign signer-other other.exe
sign signer-rogue rogue.exe
# A library signed by the publisher: it passes both proofs and cannot be started.
osslsigncode sign -certs signer.chain.pem -key signer.key -h sha256 -n "VELA Setup" \
  -in "$bin/../dll-markers/version.dll" -out served/library.exe >/dev/null
cp served/good.exe served/tampered.exe
size=$(stat -c %s served/good.exe)
printf '\x5A' | dd of=served/tampered.exe bs=1 seek=$((size / 3)) conv=notrunc status=none
cmp -s served/good.exe served/tampered.exe && printf '\xA5' | dd of=served/tampered.exe bs=1 seek=$((size / 3)) conv=notrunc status=none
head -c $((size / 2)) served/good.exe > served/truncated.exe
md5sum served/good.exe | cut -d' ' -f1 > served/good.md5
[ "$cmd" = files ] && exit 0

# ---- trust the test CA inside this prefix; drive U: for the drive-root test ----
"$here/../../../tools/wine/run" "$bin/trust_root.exe" "$(winpath test-root.der)" >/dev/null 2>&1 </dev/null
source "$here/../../../tools/wine/env.sh"  # the namespace wine/run may just have made
mkdir -p "$state/drive-u"
ln -sfn "$state/drive-u" "$WINEPREFIX/dosdevices/u:"
# Links on drive U: for the install-directory tests (Wine shows a Unix symbolic link as a
# reparse point; it cannot make one itself): U:\linked-folder, and a VELA folder that is one.
mkdir -p "$state/link-target/inside" "$state/drive-u/has-linked-vela"
ln -sfn "$state/link-target" "$state/drive-u/linked-folder"
ln -sfn "$state/link-target" "$state/drive-u/has-linked-vela/VELA"
# And one in the program-data folder named as a run's folder, which no run may follow.
ln -sfn "$state/link-target" "$WINEPREFIX/drive_c/ProgramData/VELA_Update_00000000000000000000000000000004"
# \\evil-host\share: Wine reaches a network share through dosdevices/unc/<server>/<share>.
mkdir -p "$state/unc-share" "$WINEPREFIX/dosdevices/unc/evil-host"
ln -sfn "$state/unc-share" "$WINEPREFIX/dosdevices/unc/evil-host/share"
# The full disk: the checkout's services mount it (tools/services.sh); the test that
# uses it says so and skips when it is missing.
[ -d "$state/full-disk" ] && [ ! -L "$state/full-disk" ] && rmdir "$state/full-disk"
ln -sfn "$TORVIA_ROOT/.deps/full-disk" "$state/full-disk"

# ---- the server ----
netns=()
[ -e "/run/netns/$TORVIA_NETNS" ] && netns=(ip netns exec "$TORVIA_NETNS")  # it execs: $! is the server
"${netns[@]}" /usr/bin/python3 "$here/update_service.py" "$state" >"$state/server.log" 2>&1 </dev/null &
echo $! > "$state/server.pid"
for _ in $(seq 100); do [ -f "$state/ready" ] && break; sleep 0.1; done
[ -f "$state/ready" ] || { cat "$state/server.log"; exit 1; }
echo "update service on https://127.0.0.1:443 in namespace ${netns[3]:-(none: the shared loopback)} (state $state)"
