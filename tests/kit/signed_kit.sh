#!/usr/bin/env bash
# The kit signed as a release would sign it, with a test code-signing certificate made
# here: tools/release.sh run once with a PFX and its password file (and a timestamp server
# that does not answer), once with a key and a certificate chain; each kit then goes
# through the kit check against the test CA (every signature, the checksums of the signed
# bytes), and the password never shows in what release.sh prints.
#   signed_kit.sh <work folder> <check_kit.py arguments but --kit>
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$1
shift
rm -rf "$work" && mkdir -p "$work/certs"
cd "$work/certs"
source "$root/tools/test-certs.sh"
ca kit-root "/CN=Torvia Kit Test Root CA/O=Torvia Tests"
leaf kit-signer kit-root "/CN=Torvia Kit Test Signer/O=Torvia Tests" "$codesign"
head -c 24 /dev/urandom | base64 | tr -d '/+=' > password.txt
openssl pkcs12 -export -inkey kit-signer.key -in kit-signer.crt -certfile kit-root.crt \
  -passout file:password.txt -out kit-signer.pfx
cd "$root"
status=0
for how in pfx pem; do
  if [ $how = pfx ]; then
    settings=(TORVIA_SIGN_PFX="$work/certs/kit-signer.pfx" TORVIA_SIGN_PASSWORD_FILE="$work/certs/password.txt"
              TORVIA_SIGN_TIMESTAMP_URL=http://127.0.0.1:9/)
  else
    settings=(TORVIA_SIGN_KEY="$work/certs/kit-signer.key" TORVIA_SIGN_CERT="$work/certs/kit-signer.chain.pem")
  fi
  output=$(env "${settings[@]}" bash tools/release.sh --built --out "$work/$how" 2>&1) || {
    echo "$output"; echo "FAIL: $how: release.sh failed"; status=1; continue; }
  echo "$output"
  if grep -qF "$(cat "$work/certs/password.txt")" <<<"$output"; then
    echo "FAIL: $how: release.sh printed the certificate's password"; status=1
  fi
  kit=$(echo "$work/$how"/torvia-native-*/)
  if ! grep -q "^signed by /CN=Torvia Kit Test Signer/" "$kit/SIGNING.txt"; then
    echo "FAIL: $how: SIGNING.txt says: $(head -1 "$kit/SIGNING.txt")"; status=1
  fi
  python3 "$here/check_kit.py" --kit "${kit%/}" --ca "$work/certs/kit-root.crt" "$@" || status=1
done
exit $status
