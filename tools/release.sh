#!/usr/bin/env bash
# Makes the client team's release folder and zip:
#   out/release/torvia-native-<version>/{win32,win64}/{bin,include,lib,symbols}, docs/, SHA256SUMS
#   out/release/torvia-native-<version>.zip
# win32 holds the deliverables the client loads today; win64 the same sources, 64-bit.
# Built only from the release presets (product settings, no tests).
#   --built  the release presets are built already (tools/test.sh): no set-up, no build
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
if [ "${1:-}" != --built ]; then
  bash tools/setup.sh >/dev/null
  bash tools/build.sh release-win32 release-win64 >/dev/null
fi

version=$(sed -n 's/^project([a-z_]* VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=torvia-native-$version
dest=out/release/$name
rm -rf "$dest" "out/release/$name.zip" "out/release/$name.zip.sha256"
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
cp docs/rtcbridge.md "$dest/docs/rtcbridge-events.md"
mkdir -p "$dest/samples" "$dest/docs/licenses"
cp tests/kit/*_client.c "$dest/samples/"
# The licences of what the binaries link in statically, as the packages built from carry them.
cp .deps/jsoncpp/LICENSE "$dest/docs/licenses/jsoncpp.txt"
cp /usr/share/doc/nlohmann-json3-dev/copyright "$dest/docs/licenses/nlohmann-json.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$dest/docs/licenses/mingw-w64.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$dest/docs/licenses/gcc-runtime.txt"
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
(cd out/release && rm -f "$name.zip.sha256" && zip -qrX "$name.zip" "$name" && sha256sum "$name.zip" > "$name.zip.sha256")
echo "release: $root/$dest"
echo "zip:     $root/out/release/$name.zip ($(cut -d' ' -f1 "out/release/$name.zip.sha256"))"
