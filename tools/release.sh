#!/usr/bin/env bash
# Makes the client team's release folder and zip:
#   out/release/torvia-native-<version>/{win32,win64}/{bin,include,lib,symbols}, docs/, SHA256SUMS
#   out/release/torvia-native-<version>.zip
# win32 holds the deliverables the client loads today; win64 the same sources, 64-bit.
# Built only from the release presets (product settings, no tests).
#   --built      the release presets are built already (tools/test.sh): no set-up, no build
#   --out DIR    make the kit and zip in DIR instead of out/release
# Signing: every binary (both widths) gets an Authenticode signature when a code-signing
# certificate is named by the environment (never kept in the tree):
#   TORVIA_SIGN_PFX=<file.pfx> and TORVIA_SIGN_PASSWORD_FILE=<file holding its password>, or
#   TORVIA_SIGN_KEY=<key.pem> and TORVIA_SIGN_CERT=<certificate chain.pem>;
#   TORVIA_SIGN_TIMESTAMP_URL=<RFC 3161 server>, used when it answers.
# Without one the kit is made unsigned and says so (SIGNING.txt).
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
if [ $built = 0 ]; then
  bash tools/setup.sh >/dev/null
  bash tools/build.sh release-win32 release-win64 >/dev/null
fi
mkdir -p "$out"
out=$(cd "$out" && pwd)

version=$(sed -n 's/^project([a-z_]* VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
product=$(sed -n 's/^set(TORVIA_PRODUCT_NAME "\(.*\)")$/\1/p' cmake/TorviaSettings.cmake)
name=torvia-native-$version
dest=$out/$name
rm -rf "$dest" "$out/$name.zip" "$out/$name.zip.sha256"
for width in win32 win64; do
  cmake --install "build/release-$width" --prefix "$dest/$width" >/dev/null
  # The engine SDK here is our test stand-in, never to be shipped in place of the real one.
  standin="$dest/$width/engine-sdk-standin"
  mkdir -p "$standin"
  mv "$dest/$width"/bin/ZegoExpressEngine.dll "$dest/$width"/lib/ZegoExpressEngine.* \
     "$dest/$width"/symbols/ZegoExpressEngine.* "$standin/"
  cat > "$standin/README.txt" <<'TXT'
TEST STAND-IN, NOT THE REAL ENGINE SDK.
ZegoExpressEngine.dll here is the project's own stand-in for the real-time audio engine:
a deterministic simulated room service used by rtcbridge's tests and demo. Ship
rtcbridge.dll with the vendor's real ZegoExpressEngine.dll instead.
TXT
done
# The client team's documents (docs/kit: the kit's README and its docs/), the kit clients
# as samples, then the binaries' table with their versions and checksums.
cp -r docs/kit/. "$dest/"
# The event protocol from the bridge's own document, without what concerns only this
# project's sources (the engine stand-in's internals), the header named as the kit has it.
sed -e '/^## The engine SDK stand-in/,$d' -e 's|`rtcbridge/include/rtcbridge.h`|`include/rtcbridge.h`|' \
  docs/rtcbridge.md > "$dest/docs/rtcbridge-events.md"
mkdir -p "$dest/samples" "$dest/docs/licenses"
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
cp cmake/kit/TorviaNative.props "$dest/msbuild/"
# The licences of what the binaries link in statically, as the packages built from carry them.
cp .deps/jsoncpp/LICENSE "$dest/docs/licenses/jsoncpp.txt"
cp /usr/share/doc/nlohmann-json3-dev/copyright "$dest/docs/licenses/nlohmann-json.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$dest/docs/licenses/mingw-w64.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$dest/docs/licenses/gcc-runtime.txt"
# Signing comes before every checksum: it changes the binaries' bytes (the signature and
# the PE checksum it recomputes), not their code, CodeView records or debug links.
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
if [ ${#signing[@]} -gt 0 ]; then
  timestamp=()
  if [ -n "${TORVIA_SIGN_TIMESTAMP_URL:-}" ]; then
    if curl -sS -o /dev/null --max-time 15 "$TORVIA_SIGN_TIMESTAMP_URL" 2>/dev/null; then
      timestamp=(-ts "$TORVIA_SIGN_TIMESTAMP_URL")
    else
      echo "release: WARNING: timestamp server $TORVIA_SIGN_TIMESTAMP_URL does not answer: signed without a timestamp (the signatures expire with the certificate)" >&2
    fi
  fi
  for width in win32 win64; do
    for f in rtcbridge.dll hostutil.dll splashpage.dll camfeed.dll Update.exe; do
      bin=$dest/$width/bin/$f
      osslsigncode sign "${signing[@]}" "${timestamp[@]}" -h sha256 -n "$product" \
        -in "$bin" -out "$bin.signed" >/dev/null || { rm -f "$bin.signed"; echo "release: signing $width/bin/$f failed" >&2; exit 1; }
      mv "$bin.signed" "$bin"
    done
  done
  # The signer's subject as the signature names it (verify fails here without the CA:
  # only its listing is read).
  signer=$({ osslsigncode verify -in "$dest/win32/bin/Update.exe" 2>/dev/null || true; } |
    sed -n '/Signer #0:/{n;s/^[[:space:]]*Subject: //p;q}')
  printf 'signed by %s\n%s\n' "$signer" "${timestamp:+timestamped by ${TORVIA_SIGN_TIMESTAMP_URL}}" > "$dest/SIGNING.txt"
  echo "release: every binary signed by $signer${timestamp:+, timestamped}"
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
