#!/usr/bin/env bash
# Makes the client team's release folder and zip:
#   out/release/torvia-native-<version>/{win32,win64}/{bin,include,lib,symbols}, docs/, SHA256SUMS
#   out/release/torvia-native-<version>.zip
# win32 holds the deliverables the client loads today; win64 the same sources, 64-bit.
# Built only from the release presets (product settings, no tests).
#   --built      the release presets are built already (tools/test.sh): no set-up, no build
#   --out DIR    make the kit and zip in DIR instead of out/release
# Signing: every binary (both widths) gets two Authenticode signatures, SHA-1 with a nested
# SHA-256 one, when a code-signing certificate is named by the environment (never kept in
# the tree):
#   TORVIA_SIGN_PFX=<file.pfx> and TORVIA_SIGN_PASSWORD_FILE=<file holding its password>, or
#   TORVIA_SIGN_KEY=<key.pem> and TORVIA_SIGN_CERT=<certificate chain.pem>;
#   TORVIA_SIGN_TIMESTAMP_URL=<timestamp server>: both signatures timestamped (the SHA-1 one
#     by the Authenticode protocol, the SHA-256 one by RFC 3161);
#   TORVIA_SIGN_TIMESTAMP_AUTHENTICODE_URL=<server>: another server for the SHA-1 one's;
#   a timestamp asked for that cannot be had fails the release, unless
#   TORVIA_SIGN_TIMESTAMP_OPTIONAL=1, which signs that signature without one (and says so).
# SIGNING.txt says who signed and, per signature, whether it is timestamped. Without a
# certificate the kit is made unsigned and says so there.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
built=0
out=out/release
while [ $# -gt 0 ]; do
  case $1 in
    --built) built=1 ;;
    --out) out=$2; shift ;;
    *) echo "release: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
# The project's one version (CMakeLists.txt); the change log must head with it and its
# date, or nothing is built.
version=$(sed -n 's/^project([a-z_]* VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
cmake -DCHANGELOG=docs/kit/CHANGELOG.md -DVERSION="$version" -P cmake/TorviaChangelog.cmake ||
  { echo "release: refused: the change log does not head with $version" >&2; exit 1; }
if [ $built = 0 ]; then
  bash tools/setup.sh >/dev/null
  bash tools/build.sh release-win32 release-win64 >/dev/null
fi
for width in win32 win64; do
  configured=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "build/release-$width/CMakeCache.txt" 2>/dev/null)
  [ "$configured" = "$version" ] ||
    { echo "release: build/release-$width is of version '${configured}', the tree of $version: build it again" >&2; exit 1; }
done
mkdir -p "$out"
out=$(cd "$out" && pwd)

product=$(sed -n 's/^set(TORVIA_PRODUCT_NAME "\(.*\)")$/\1/p' cmake/TorviaSettings.cmake)
name=torvia-native-$version
dest=$out/$name
rm -rf "$dest" "$out/$name.zip" "$out/$name.zip.sha256"
# A release that fails leaves no kit and no zip behind, only what it said.
work=$(mktemp -d)
finish() {
  local rc=$?
  rm -rf "$work"
  [ $rc = 0 ] || rm -rf "$dest" "$out/$name.zip" "$out/$name.zip.sha256"
}
trap finish EXIT
for width in win32 win64; do
  cmake --install "build/release-$width" --prefix "$dest/$width" >/dev/null
  # The engine SDK here is our test stand-in, never to be shipped in place of the real one.
  standin="$dest/$width/engine-sdk-standin"
  mkdir -p "$standin"
  mv "$dest/$width"/bin/ZegoExpressEngine.dll "$dest/$width"/lib/ZegoExpressEngine.* \
     "$dest/$width"/symbols/ZegoExpressEngine.* "$standin/"
  # The one sign it accepts, as the build that made it was given it (a test value).
  standin_sign=$(sed -n 's/^TORVIA_ENGINE_SIGN:STRING=//p' "build/release-$width/CMakeCache.txt")
  cat > "$standin/README.txt" <<TXT
TEST STAND-IN, NOT THE REAL ENGINE SDK.
ZegoExpressEngine.dll here is the project's own stand-in for the real-time audio engine:
a deterministic simulated room service used by rtcbridge's tests and demo. Ship
rtcbridge.dll with the vendor's real ZegoExpressEngine.dll instead.
It creates an engine for one test application sign only; a credential enciphered from it
(docs/credential.md) runs samples/voice_session.c against it.
Accepted application sign: $standin_sign
TXT
done
# The client team's documents (docs/kit: the kit's README and its docs/), the kit clients
# as samples, then the binaries' table with their versions and checksums.
cp -r docs/kit/. "$dest/"
# The event protocol from the bridge's own document, without what concerns only this
# project's sources (the engine stand-in's internals), the header named as the kit has it.
sed -e '/^## The engine SDK stand-in/,$d' -e 's|`rtcbridge/include/rtcbridge.h`|`include/rtcbridge.h`|' \
  docs/rtcbridge.md > "$dest/docs/rtcbridge-events.md"
mkdir -p "$dest/samples"
cp tests/kit/*_client.c tests/kit/samples/*.c "$dest/samples/"
# The JavaScript binding: an npm package over koffi (pinned by its lock, no install
# scripts), its TypeScript declarations, samples and test.
mkdir -p "$dest/js/test"
cp -r js/package.json js/package-lock.json js/index.js js/index.d.ts js/lib js/samples "$dest/js/"
cp js/test/binding.test.js "$dest/js/test/"
# The build-system packages: CMake (cmake/, find_package(TorviaNative)) and MSBuild.
mkdir -p "$dest/cmake" "$dest/msbuild"
cp cmake/kit/TorviaNativeConfig.cmake "$dest/cmake/"
sed -e "s/@VERSION@/$version/" -e "s/@VERSION_MAJOR@/${version%%.*}/" cmake/kit/TorviaNativeConfigVersion.cmake.in \
  > "$dest/cmake/TorviaNativeConfigVersion.cmake"
cp cmake/kit/TorviaNative.targets "$dest/msbuild/"
# NOTICE.txt: the kit's terms and the full licence texts of every component the binaries
# link in statically, found from each binary's link map and debug information (unknown
# code stops the release), each with the version built in.
company=$(sed -n 's/^set(TORVIA_COMPANY_NAME "\(.*\)")$/\1/p' cmake/TorviaSettings.cmake)
python3 tools/release/kit_notice.py write --kit "$dest" --maps win32=build/release-win32/linkmaps \
  --maps win64=build/release-win64/linkmaps --source "$root" --version "$version" --company "$company"
# Signing comes before every checksum: it changes the binaries' bytes (the signatures and
# the PE checksum osslsigncode recomputes), not their code, CodeView records or debug links.
# Each binary gets two signatures by the one certificate: a SHA-1 one, which Windows Vista
# and Windows 7 without the SHA-2 updates check, with a nested SHA-256 one, which later
# systems check as well. The SHA-1 one is timestamped by the Authenticode protocol (which
# every Windows reads), the SHA-256 one by RFC 3161.
signing=()
if [ -n "${TORVIA_SIGN_PFX:-}" ]; then
  [ -r "$TORVIA_SIGN_PFX" ] && [ -r "${TORVIA_SIGN_PASSWORD_FILE:-}" ] ||
    { echo "release: TORVIA_SIGN_PFX needs a readable TORVIA_SIGN_PASSWORD_FILE" >&2; exit 1; }
  # The password is read from its file by osslsigncode: never on a command line or shown.
  signing=(-pkcs12 "$TORVIA_SIGN_PFX" -readpass "$TORVIA_SIGN_PASSWORD_FILE")
elif [ -n "${TORVIA_SIGN_KEY:-}" ] || [ -n "${TORVIA_SIGN_CERT:-}" ]; then
  [ -r "${TORVIA_SIGN_KEY:-}" ] && [ -r "${TORVIA_SIGN_CERT:-}" ] ||
    { echo "release: TORVIA_SIGN_KEY and TORVIA_SIGN_CERT must both name readable files" >&2; exit 1; }
  signing=(-certs "$TORVIA_SIGN_CERT" -key "$TORVIA_SIGN_KEY")
fi
binaries=()
for width in win32 win64; do
  for f in rtcbridge.dll hostutil.dll splashpage.dll camfeed.dll Update.exe; do binaries+=("$width/bin/$f"); done
done
if [ ${#signing[@]} -gt 0 ]; then
  optional=${TORVIA_SIGN_TIMESTAMP_OPTIONAL:-0}
  case $optional in 0 | 1) ;; *) echo "release: TORVIA_SIGN_TIMESTAMP_OPTIONAL is 0 or 1, not $optional" >&2; exit 1 ;; esac
  # The timestamp server of each signature (empty: none asked for).
  ts_url=([1]="${TORVIA_SIGN_TIMESTAMP_AUTHENTICODE_URL:-${TORVIA_SIGN_TIMESTAMP_URL:-}}" [2]="${TORVIA_SIGN_TIMESTAMP_URL:-}")
  ts_option=([1]=-t [2]=-ts)
  digest=([1]=sha1 [2]=sha256)
  unsigned=$work/unsigned
  for b in "${binaries[@]}"; do mkdir -p "$unsigned/$(dirname "$b")" && cp "$dest/$b" "$unsigned/$b"; done
  # sign <n> <in> <out>: signature n (1 the primary, 2 nested in it) with its timestamp.
  # 0: signed as asked; 1: failed; 2: signed only when asked without the timestamp (the
  # timestamp could not be had). What osslsigncode said goes to $log.
  log=$unsigned/osslsigncode.log
  sign() {
    local n=$1 nest=()
    [ "$n" = 1 ] || nest=(-nest)
    local run=(osslsigncode sign "${signing[@]}" "${nest[@]}" -h "${digest[$n]}" -n "$product")
    if [ -n "${ts_url[$n]}" ]; then
      "${run[@]}" "${ts_option[$n]}" "${ts_url[$n]}" -in "$2" -out "$3" >"$log" 2>&1 && return 0
      rm -f "$3"
      "${run[@]}" -in "$2" -out "$3.probe" >>"$log" 2>&1 || { rm -f "$3.probe"; return 1; }
      rm -f "$3.probe"
      return 2
    fi
    "${run[@]}" -in "$2" -out "$3" >"$log" 2>&1 || { rm -f "$3"; return 1; }
  }
  # Every binary is signed from its unsigned bytes; when a timestamp cannot be had and
  # TORVIA_SIGN_TIMESTAMP_OPTIONAL=1 allows it, that signature goes without one on every
  # binary (the kit then says one thing of each signature), so signing starts again.
  again=1
  while [ $again = 1 ]; do
    again=0
    for b in "${binaries[@]}"; do
      for n in 1 2; do
        if [ $n = 1 ]; then from=$unsigned/$b; else from=$dest/$b.sig1; fi
        rc=0; sign $n "$from" "$dest/$b.sig$n" || rc=$?
        if [ $rc = 2 ] && [ "$optional" = 1 ]; then
          echo "release: WARNING: timestamp server ${ts_url[$n]} gave no timestamp for signature $n (${digest[$n]}) of $b:" \
               "TORVIA_SIGN_TIMESTAMP_OPTIONAL=1, so signature $n goes without a timestamp on every binary" \
               "(it stops validating when the certificate expires)" >&2
          ts_url[$n]=
          again=1
          rm -f "$dest/$b.sig1"
          break 2
        elif [ $rc = 2 ]; then
          grep -v 'DECODER routines\|asn1 encoding routines' "$log" | tail -5 >&2
          echo "release: timestamp server ${ts_url[$n]} gave no timestamp for signature $n (${digest[$n]}) of $b:" \
               "the release fails (TORVIA_SIGN_TIMESTAMP_OPTIONAL=1 signs without it)" >&2
          exit 1
        elif [ $rc != 0 ]; then
          grep -v 'DECODER routines\|asn1 encoding routines' "$log" | tail -5 >&2
          echo "release: signing $b (signature $n, ${digest[$n]}) failed" >&2
          exit 1
        fi
      done
      mv "$dest/$b.sig2" "$dest/$b" && rm -f "$dest/$b.sig1"
    done
  done
  # What the binaries' bytes hold, checked against what was asked for, is what SIGNING.txt
  # says: the signer, and each signature's digest and timestamp.
  listing=$(cd "$dest" && python3 "$root/tools/release/authenticode.py" "${binaries[@]}")
  want=$(for b in "${binaries[@]}"; do
    for n in 1 2; do
      role=primary; [ $n = 1 ] || role=nested
      kind=none; [ -z "${ts_url[$n]}" ] || { [ $n = 1 ] && kind=authenticode || kind=rfc3161; }
      echo "$b: $n $role ${digest[$n]} file-digest=${digest[$n]} timestamp=$kind"
    done
  done)
  if [ "$(sed 's/ timestamp=\([a-z0-9]*\).*$/ timestamp=\1/' <<<"$listing")" != "$want" ]; then
    echo "$listing" >&2
    echo "release: the signed binaries do not hold the signatures asked for" >&2
    exit 1
  fi
  signer=$(sed 's/^.* signer=//' <<<"$listing" | sort -u)
  [ "$(wc -l <<<"$signer")" = 1 ] || { echo "release: the signatures name more than one signer" >&2; exit 1; }
  expires=$(sed -n 's/^.* expires=\([^ ]*\) signer=.*$/\1/p' <<<"$listing" | sort -u | head -1)
  describe() {  # <n> <name> <role> <protocol>
    if [ -n "${ts_url[$1]}" ]; then
      echo "signature $1 ($3): $2, timestamped ($4) by ${ts_url[$1]}"
    else
      echo "signature $1 ($3): $2, NOT timestamped: it stops validating when the certificate expires"
    fi
  }
  {
    echo "signed by $signer"
    echo "certificate valid until $expires"
    echo "Every binary of both widths carries two Authenticode signatures by this certificate:"
    describe 1 SHA-1 primary Authenticode
    describe 2 SHA-256 nested "RFC 3161"
    echo "Windows Vista, and Windows 7 without the SHA-2 code-signing update, check the SHA-1"
    echo "signature; later systems check the SHA-256 one as well. A timestamped signature stays"
    echo "valid after the certificate has expired."
  } > "$dest/SIGNING.txt"
  echo "release: every binary signed by $signer (SHA-1${ts_url[1]:+, timestamped}; nested SHA-256${ts_url[2]:+, timestamped})"
  for n in 1 2; do
    [ -n "${ts_url[$n]}" ] || echo "release: WARNING: signature $n (${digest[$n]}) is not timestamped: it stops validating when the certificate expires ($expires)" >&2
  done
else
  cat > "$dest/SIGNING.txt" <<'TXT'
UNSIGNED
The binaries of this kit carry no Authenticode signature (no code-signing certificate was
given when it was made). Do not ship them to users: Update.exe would show an "unknown
publisher" elevation prompt. See docs/INTEGRATION.md, "Is this kit signed?".
TXT
  echo "release: WARNING: no code-signing certificate given (TORVIA_SIGN_PFX or TORVIA_SIGN_KEY): the kit is UNSIGNED" >&2
fi
{
  echo
  echo "## The binaries of this kit"
  echo
  echo "| File | Version | SHA-256 |"
  echo "|---|---|---|"
  for width in win32 win64; do
    for f in rtcbridge.dll hostutil.dll splashpage.dll camfeed.dll Update.exe; do
      echo "| \`$width/bin/$f\` | $version | \`$(sha256sum "$dest/$width/bin/$f" | cut -d' ' -f1)\` |"
    done
  done
} >> "$dest/README.md"
(cd "$dest" && find . -type f ! -name SHA256SUMS -print0 | sort -z | xargs -0 sha256sum | sed 's|  \./|  |' > SHA256SUMS)
# The zip's own checksum, published beside it.
(cd "$out" && rm -f "$name.zip.sha256" && zip -qrX "$name.zip" "$name" && sha256sum "$name.zip" > "$name.zip.sha256")
echo "release: $dest"
echo "zip:     $out/$name.zip ($(cut -d' ' -f1 "$out/$name.zip.sha256"))"
