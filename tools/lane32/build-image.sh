#!/usr/bin/env bash
# Builds the 32-bit lane's guest image once per machine, outside any checkout:
# $LANE32_CACHE/<key>/{root.img,vmlinuz,initrd.img}, the key being a hash of the package
# list and the image scripts. Debian 12 minbase with the cloud kernel (it runs 32-bit
# processes), 32-bit Wine, Xvfb, fonts, and a baked 32-bit prefix. Prints how long each
# step took.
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
  sources=/etc/apt/sources.list.d/debian.sources
  [ -f "$sources" ] || sources=/etc/apt/sources.list
  mapfile -t pkgs < <(grep -v '^\s*#' "$LANE32_DIR/packages.txt" | grep -v '^\s*$')
  # One apt run for the base system and the packages (mmdebstrap: parallel downloads, one
  # dpkg run, no fsync per file); packages this machine downloaded already are taken from
  # its apt cache. No documentation, manual pages or translations: nothing in the guest
  # reads them. The kernel's initramfs holds only the modules the guest needs to reach its
  # disks (the virtio ones; ext4 is built in): made faster than the default one of most
  # modules, and faster to boot under emulation. libglib2.0-0:i386's post-install cannot
  # run 32-bit code on this kernel; it says so twice and the installation still succeeds.
  echo "lane32: root file system: Debian 12 minbase, amd64 and i386, with ${pkgs[*]}"
  t=$(date +%s)
  mmdebstrap --mode=root --variant=minbase --architectures=amd64,i386 \
    --include="linux-image-cloud-amd64,e2fsprogs,iproute2,$(IFS=,; echo "${pkgs[*]}")" \
    --dpkgopt='path-exclude=/usr/share/doc/*' --dpkgopt='path-exclude=/usr/share/man/*' \
    --dpkgopt='path-exclude=/usr/share/info/*' --dpkgopt='path-exclude=/usr/share/locale/*' \
    --aptopt='Acquire::Retries "3"' \
    --essential-hook='mkdir -p "$1/etc/initramfs-tools/conf.d" "$1/usr/share/initramfs-tools/modules.d" &&
                      echo MODULES=list >"$1/etc/initramfs-tools/conf.d/lane32" &&
                      printf "virtio_pci\nvirtio_blk\n" >"$1/usr/share/initramfs-tools/modules.d/lane32"' \
    --setup-hook='mkdir -p "$1/var/cache/apt/archives"' \
    --setup-hook='find /var/cache/apt/archives -maxdepth 1 -name "*.deb" -exec cp -l -t "$1/var/cache/apt/archives" {} + 2>/dev/null ||
                  find /var/cache/apt/archives -maxdepth 1 -name "*.deb" -exec cp -t "$1/var/cache/apt/archives" {} +' \
    --customize-hook='rm -f "$1"/var/cache/apt/archives/*.deb' \
    bookworm "$root" "$sources" >"$work/mmdebstrap.log" 2>&1 ||
    { tail -30 "$work/mmdebstrap.log" >&2; exit 1; }
  echo "lane32: root file system took $(( $(date +%s) - t )) s"

  install -m 0755 "$LANE32_DIR/guest/boot-init.sh" "$root/sbin/lane-init"
  cp "$(readlink -f "$root/vmlinuz" 2>/dev/null || ls "$root"/boot/vmlinuz-* | tail -1)" "$work/vmlinuz"
  cp "$(readlink -f "$root/initrd.img" 2>/dev/null || ls "$root"/boot/initrd.img-* | tail -1)" "$work/initrd.img"

  # Room for the prefix (about 0.7 GB) and the runs' writes, which go to a per-run overlay.
  t=$(date +%s)
  kb=$(du -sk "$root" | cut -f1)
  mke2fs -q -F -t ext4 -d "$root" "$work/root.img" "$(( kb + 2 * 1024 * 1024 ))k" >/dev/null
  rm -rf "$root"
  echo "lane32: disk image took $(( $(date +%s) - t )) s"
  echo "$(( $(date +%s) - start ))" > "$work/root.done"
fi

echo "lane32: baking the 32-bit Wine prefix (about a minute under emulation)"
t=$(date +%s)
mkdir -p "$work/bake"
install -m 0755 "$LANE32_DIR/guest/bake.sh" "$work/bake/init.sh"
lane32_job_disk "$work/bake" "$work/bake.img"
# Quiet, the bake takes about two minutes; under load wineboot alone took 12 minutes. The
# limit only catches a guest that hangs.
lane32_boot "$work" "$work/root.img" raw "$work/bake.img" "$work/bake.log" 3600 || true
if ! grep -q "LANE32-BAKE-OK" "$work/bake.log"; then
  echo "lane32: baking the prefix failed; console:" >&2
  grep -a -v '^\[' "$work/bake.log" | tail -60 >&2
  exit 1
fi
grep -a "LANE32-BAKE-OK" "$work/bake.log"
echo "lane32: bake took $(( $(date +%s) - t )) s"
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
