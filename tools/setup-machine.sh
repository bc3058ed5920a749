#!/usr/bin/env bash
# Brings a Debian 12 machine to a full build: cross compilers, Wine, Xvfb, fonts,
# the JSON libraries and the tools the tests drive. Safe to run again: it installs
# only what is missing. Everything comes from Debian's registry.
set -euo pipefail

need_root() { if [ "$(id -u)" -ne 0 ]; then echo "run as root (or via sudo)" >&2; exit 1; fi; }

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev dpkg-dev
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64
  wine wine64 winbind
  xvfb xauth xdotool imagemagick
  fonts-wqy-microhei fonts-wine
  nlohmann-json3-dev googletest
  osslsigncode openssl curl python3 python3-yaml iproute2 zip
  python3-pil ccache
  qemu-system-x86 qemu-utils debootstrap e2fsprogs
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# jsoncpp comes as Debian's source package, so apt needs a deb-src entry.
src_list=/etc/apt/sources.list.d/torvia-deb-src.sources
if [ ! -f "$src_list" ]; then
  need_root
  cat > "$src_list" <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  apt_updated=0
fi

if [ ${#missing[@]} -gt 0 ] || [ "${apt_updated-1}" = 0 ]; then
  need_root
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
fi

# wine32 makes /usr/bin/wine pick the 32-bit loader, which this kernel cannot run.
if dpkg-query -W -f='${Status}' wine32 2>/dev/null | grep -q 'install ok installed'; then
  need_root
  apt-get remove -y -qq wine32 >/dev/null
fi

# The MinGW toolchains default to the win32 thread model; we build with posix threads.
for t in i686-w64-mingw32 x86_64-w64-mingw32; do
  for c in gcc g++; do
    alt=$(update-alternatives --query "$t-$c" 2>/dev/null | awk '/^Value:/{print $2}')
    case "$alt" in *-posix) ;; *) update-alternatives --set "$t-$c" "/usr/bin/$t-$c-posix" >/dev/null ;; esac
  done
done
echo "setup: machine ready"
