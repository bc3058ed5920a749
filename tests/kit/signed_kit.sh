#!/usr/bin/env bash
# The kit signed as a release would sign it, with a test code-signing certificate and a
# local timestamp authority (timestamp_server.py, both protocols) made here; each case runs
# tools/release.sh from the release builds into a folder of its own:
#   pfx        a PFX and its password file; the SHA-1 signature's timestamp from a server of
#              the Authenticode protocol only, the SHA-256 one's from an RFC 3161 one
#   unanswered a key and certificate chain, a timestamp server that does not answer: the
#              release fails and leaves no kit
#   optional   a server of RFC 3161 only, TORVIA_SIGN_TIMESTAMP_OPTIONAL=1: the SHA-1
#              signature goes without a timestamp, and SIGNING.txt says so
# Each kit made goes through the kit check against the test CA (both signatures, each
# timestamp, the checksums of the signed bytes), and the password never shows in what
# release.sh prints.
#   signed_kit.sh <work folder> <check_kit.py arguments but --kit>
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$1
shift
rm -rf "$work" && mkdir -p "$work/certs"
cd "$work/certs"
source "$root/tools/test/test-certs.sh"
ca kit-root "/CN=Torvia Kit Test Root CA/O=Torvia Tests"
leaf kit-signer kit-root "/CN=Torvia Kit Test Signer/O=Torvia Tests" "$codesign"
leaf kit-tsa kit-root "/CN=Torvia Kit Test Timestamps/O=Torvia Tests" \
  $'basicConstraints=CA:false\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=critical,timeStamping'
head -c 24 /dev/urandom | base64 | tr -d '/+=' > password.txt
openssl pkcs12 -export -inkey kit-signer.key -in kit-signer.crt -certfile kit-root.crt \
  -passout file:password.txt -out kit-signer.pfx
cd "$root"

python3 "$here/timestamp_server.py" --cert "$work/certs/kit-tsa.crt" --key "$work/certs/kit-tsa.key" \
  --ca "$work/certs/kit-root.crt" --work "$work/tsa" --port-file "$work/tsa.port" >"$work/tsa.log" 2>&1 &
tsa_pid=$!
trap 'kill $tsa_pid 2>/dev/null || true' EXIT
deadline=$((SECONDS + 30))
until [ -s "$work/tsa.port" ]; do
  kill -0 $tsa_pid 2>/dev/null && [ $SECONDS -lt $deadline ] || { cat "$work/tsa.log"; echo "FAIL: no timestamp server"; exit 1; }
  sleep 0.1
done
tsa=http://127.0.0.1:$(cat "$work/tsa.port")

pfx=(TORVIA_SIGN_PFX="$work/certs/kit-signer.pfx" TORVIA_SIGN_PASSWORD_FILE="$work/certs/password.txt")
pem=(TORVIA_SIGN_KEY="$work/certs/kit-signer.key" TORVIA_SIGN_CERT="$work/certs/kit-signer.chain.pem")
status=0
fail() { echo "FAIL: $how: $*"; status=1; }
for how in pfx unanswered optional; do
  case $how in
    pfx) settings=("${pfx[@]}" TORVIA_SIGN_TIMESTAMP_URL="$tsa/rfc3161" TORVIA_SIGN_TIMESTAMP_AUTHENTICODE_URL="$tsa/authenticode")
         expect_stamped=("timestamped (Authenticode) by $tsa/authenticode" "timestamped (RFC 3161) by $tsa/rfc3161") ;;
    unanswered) settings=("${pem[@]}" TORVIA_SIGN_TIMESTAMP_URL=http://127.0.0.1:9/) ;;
    optional) settings=("${pem[@]}" TORVIA_SIGN_TIMESTAMP_URL="$tsa/rfc3161" TORVIA_SIGN_TIMESTAMP_OPTIONAL=1)
              expect_stamped=("NOT timestamped" "timestamped (RFC 3161) by $tsa/rfc3161") ;;
  esac
  echo "== $how"
  rc=0
  output=$(env "${settings[@]}" bash tools/release.sh --built --out "$work/$how" 2>&1) || rc=$?
  echo "$output"
  if grep -qF "$(cat "$work/certs/password.txt")" <<<"$output"; then fail "release.sh printed the certificate's password"; fi
  if [ $how = unanswered ]; then
    [ $rc != 0 ] || fail "release.sh succeeded without the timestamp it was asked for"
    grep -q "gave no timestamp" <<<"$output" || fail "release.sh did not say the timestamp was missing"
    left=$(find "$work/$how" -mindepth 1 -maxdepth 1 2>/dev/null)
    [ -z "$left" ] || fail "a failed release left $left"
    continue
  fi
  [ $rc = 0 ] || { fail "release.sh failed"; continue; }
  kit=$(echo "$work/$how"/torvia-native-*/)
  grep -q "^signed by /CN=Torvia Kit Test Signer/" "$kit/SIGNING.txt" || fail "SIGNING.txt says: $(head -1 "$kit/SIGNING.txt")"
  for n in 1 2; do
    line=$(grep "^signature $n " "$kit/SIGNING.txt" || true)
    [[ $line == *": SHA-"*", ${expect_stamped[$((n - 1))]}"* ]] || fail "SIGNING.txt: '$line', expected '${expect_stamped[$((n - 1))]}'"
  done
  python3 "$here/check_kit.py" --kit "${kit%/}" --ca "$work/certs/kit-root.crt" "$@" || status=1
done
exit $status
