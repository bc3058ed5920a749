#!/usr/bin/env bash
# Brings a Debian 12 machine to a full build: cross compilers, Wine, Xvfb, fonts,
# the JSON libraries and the tools the tests drive. Safe to run again: it installs
# only what is missing. Everything comes from Debian's registry.
set -euo pipefail

need_root() { if [ "$(id -u)" -ne 0 ]; then echo "run as root (or via sudo)" >&2; exit 1; fi; }

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev dpkg-dev llvm lld clang-format
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64
  wine wine64 winbind
  xvfb xauth xdotool imagemagick
  fonts-wqy-microhei fonts-wine
  nlohmann-json3-dev googletest
  osslsigncode openssl curl python3 python3-yaml iproute2 zip
  python3-pil ccache
  qemu-system-x86 qemu-utils mmdebstrap e2fsprogs
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# jsoncpp comes as Debian's source package, so apt needs a deb-src entry: the same
# sources the machine already uses for packages (URIs, suites, components, keyring), from
# /etc/apt/sources.list and sources.list.d (one-line .list files and deb822 .sources).
src_list=/etc/apt/sources.list.d/torvia-deb-src.sources
derive_deb_src() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    # deb [options] URI suite [component...]  ->  the same as a deb822 deb-src stanza
    awk '$1 == "deb" {
      opts = ""; i = 2
      if ($2 ~ /^\[/) { while (i <= NF) { opts = opts " " $i; if ($i ~ /\]$/) { i++; break } i++ } }
      uri = $i; suite = $(i + 1); comps = ""
      for (j = i + 2; j <= NF; j++) comps = comps (comps == "" ? "" : " ") $j
      key = ""
      if (match(opts, /signed-by=[^] ]+/)) key = substr(opts, RSTART + 10, RLENGTH - 10)
      print "Types: deb-src"; print "URIs: " uri; print "Suites: " suite
      if (comps != "") print "Components: " comps
      if (key != "") print "Signed-By: " key
      print ""
    }' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "$src_list" ] || continue
    # Each stanza whose Types include deb (and not disabled), again with Types: deb-src.
    awk 'function flush() {
        if (types ~ /(^| )deb( |$)/ && tolower(enabled) != "no" && uris != "") {
          print "Types: deb-src"; print "URIs: " uris; print "Suites: " suites
          if (comps != "") print "Components: " comps
          if (key != "") print "Signed-By: " key
          print ""
        }
        types = uris = suites = comps = key = enabled = ""
      }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      /^[ \t]/ { next }  # continuation lines (an inline key block) are not copied
      { k = tolower($1); sub(/:$/, "", k); v = $0; sub(/^[^:]*:[ \t]*/, "", v)
        if (k == "types") types = v; else if (k == "uris") uris = v; else if (k == "suites") suites = v
        else if (k == "components") comps = v; else if (k == "signed-by") key = v
        else if (k == "enabled") enabled = v }
      END { flush() }' "$f"
  done
}
wanted=$(derive_deb_src)
if [ -z "$wanted" ]; then
  echo "setup: no deb entry in the machine's package sources to derive a deb-src entry from" >&2
  exit 1
fi
if [ "$(cat "$src_list" 2>/dev/null)" != "$wanted" ]; then
  need_root
  printf '%s\n' "$wanted" > "$src_list"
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
