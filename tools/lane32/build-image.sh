#!/usr/bin/env bash
# Builds the 32-bit lane's guest image once per machine, outside any checkout:
# $LANE32_CACHE/<key>/{root.img,vmlinuz,initrd.img}, the key being a hash of the package
# list and the image scripts. Debian 12 minbase with the cloud kernel (it runs 32-bit
# processes), Wine with its 32-bit loader, Xvfb, fonts, and a baked 32-bit prefix.
# Takes a lock, so two checkouts never build it at once; a no-op when the image exists.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
[ "$(id -u)" -eq 0 ] || { echo "lane32: building the image needs root" >&2; exit 1; }

key=$(lane32_key)
final="$LANE32_CACHE/$key"
mkdir -p "$LANE32_CACHE"
exec 9>"$LANE32_CACHE/.lock"
if ! flock -n 9; then
  echo "lane32: another checkout is building the image; waiting"
  flock 9
fi
if [ -f "$final/ready" ]; then
  exit 0
fi

start=$(date +%s)
work="$LANE32_CACHE/.build-$key"
# A failed bake keeps the root file system it was given (root.done), so a retry only bakes.
cleanup() {
  umount "$work/root/proc" 2>/dev/null || true
  [ -f "$work/root.done" ] || rm -rf "$work"
}
trap cleanup EXIT
earlier=0
[ -f "$work/root.done" ] && earlier=$(cat "$work/root.done")
if [ ! -f "$work/root.done" ]; then
  rm -rf "$work"
  mkdir -p "$work"
  root="$work/root"

  # The guest's package sources are the host's own (the machine may reach no other mirror).
  mirror=$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
  [ -n "$mirror" ] || mirror=$(awk '$1=="deb"{print $2; exit}' /etc/apt/sources.list 2>/dev/null || true)
  mirror=${mirror:-http://deb.debian.org/debian}

  echo "lane32: debootstrap bookworm from $mirror (a few minutes)"
  debootstrap --variant=minbase --include=linux-image-cloud-amd64,e2fsprogs,iproute2 \
    bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -30 "$work/debootstrap.log" >&2; exit 1; }

  rm -f "$root/etc/apt/sources.list"
  mkdir -p "$root/etc/apt/sources.list.d"
  [ -f /etc/apt/sources.list.d/debian.sources ] && cp /etc/apt/sources.list.d/debian.sources "$root/etc/apt/sources.list.d/"
  [ -f /etc/apt/sources.list ] && cp /etc/apt/sources.list "$root/etc/apt/"
  mapfile -t pkgs < <(grep -v '^\s*#' "$LANE32_DIR/packages.txt" | grep -v '^\s*$')

  echo "lane32: installing ${pkgs[*]}"
  mount -t proc proc "$root/proc"
  # libglib2.0-0:i386's post-install cannot run 32-bit code on this kernel; it says so twice
  # and apt still succeeds.
  chroot "$root" /bin/sh -c "
    export DEBIAN_FRONTEND=noninteractive
    dpkg --add-architecture i386 &&
    apt-get -o Acquire::Retries=3 update -qq &&
    apt-get -o Acquire::Retries=3 install -y -qq --no-install-recommends ${pkgs[*]} &&
    apt-get clean && rm -rf /var/lib/apt/lists/*" >"$work/apt.log" 2>&1 ||
    { tail -30 "$work/apt.log" >&2; exit 1; }
  umount "$root/proc"

  install -m 0755 "$LANE32_DIR/guest/boot-init.sh" "$root/sbin/lane-init"
  cp "$(readlink -f "$root/vmlinuz" 2>/dev/null || ls "$root"/boot/vmlinuz-* | tail -1)" "$work/vmlinuz"
  cp "$(readlink -f "$root/initrd.img" 2>/dev/null || ls "$root"/boot/initrd.img-* | tail -1)" "$work/initrd.img"

  # Room for the prefix (about 0.7 GB) and the runs' writes, which go to a per-run overlay.
  kb=$(du -sk "$root" | cut -f1)
  mke2fs -q -F -t ext4 -d "$root" "$work/root.img" "$(( kb + 2 * 1024 * 1024 ))k" >/dev/null
  rm -rf "$root"
  echo "$(( $(date +%s) - start ))" > "$work/root.done"
fi

echo "lane32: baking the 32-bit Wine prefix (about a minute under emulation)"
mkdir -p "$work/bake"
install -m 0755 "$LANE32_DIR/guest/bake.sh" "$work/bake/init.sh"
lane32_job_disk "$work/bake" "$work/bake.img"
lane32_boot "$work" "$work/root.img" raw "$work/bake.img" "$work/bake.log" 900 || true
if ! grep -q "LANE32-BAKE-OK" "$work/bake.log"; then
  echo "lane32: baking the prefix failed; console:" >&2
  grep -a -v '^\[' "$work/bake.log" | tail -60 >&2
  exit 1
fi
grep -a "LANE32-BAKE-OK" "$work/bake.log"
rm -f "$work/bake.img" "$work/bake.log" "$work/bake.log.qemu"
rm -rf "$work/bake"

secs=$(( $(date +%s) - start + earlier ))
echo "$secs" > "$work/build-seconds"
touch "$work/ready"
rm -rf "$final"
mv "$work" "$final"
trap - EXIT
# Images of other package lists that no run used for a week are dropped.
find "$LANE32_CACHE" -mindepth 1 -maxdepth 1 -type d ! -name '.*' ! -path "$final" -mtime +7 \
  -exec rm -rf {} + 2>/dev/null || true
echo "lane32: image ready in $secs s: $final"
