# Sourced by the lane's scripts: where the image lives and how the guest boots.
LANE32_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
LANE32_CACHE=${LANE32_CACHE:-/var/cache/torvia-lane32}

# The image's key: everything that goes into it. Editing any of these files (the package
# list first of all) makes the next run build a new image; the job scripts are not in it.
lane32_key() {
  cat "$LANE32_DIR/packages.txt" "$LANE32_DIR/build-image.sh" \
      "$LANE32_DIR/guest/boot-init.sh" "$LANE32_DIR/guest/bake.sh" | sha256sum | cut -c1-16
}
lane32_image_dir() { echo "$LANE32_CACHE/$(lane32_key)"; }

# lane32_job_disk <dir> <image>: an ext4 disk holding dir, with room for results.
lane32_job_disk() {
  local dir=$1 img=$2 kb
  kb=$(du -sk "$dir" | cut -f1)
  rm -f "$img"
  mke2fs -q -F -t ext4 -E root_owner=0:0 -d "$dir" "$img" "$(( kb * 3 / 2 + 256 * 1024 ))k" >/dev/null
}

# lane32_boot <image dir> <root disk> <qcow2|raw> <job disk> <console log> <timeout s>
# Boots the guest once; its console goes to the log. Fails when it does not power off in time.
# -cpu max enables SMAP, under which every 32-bit Wine process oopses: hence max,-smap.
# no_timer_check: on a loaded machine the emulated CPU is too slow for the kernel's early
# check of the IO-APIC timer, which then panics ("IO-APIC + timer doesn't work!", seen at
# load 10-20). panic=-1: a panic restarts the guest, which -no-reboot turns into the end
# of the run, instead of a guest waiting for its time limit.
lane32_boot() {
  local imgdir=$1 root=$2 fmt=$3 job=$4 log=$5 limit=$6
  timeout --foreground -k 10 "$limit" qemu-system-x86_64 \
    -accel tcg,thread=multi -smp 2 -m 4096 -cpu max,-smap \
    -kernel "$imgdir/vmlinuz" -initrd "$imgdir/initrd.img" \
    -append "root=/dev/vda rw console=ttyS0 quiet loglevel=3 no_timer_check panic=-1 init=/sbin/lane-init" \
    -drive "file=$root,format=$fmt,if=virtio,cache=unsafe" \
    -drive "file=$job,format=raw,if=virtio,cache=unsafe" \
    -display none -serial "file:$log" -monitor none -nic none -no-reboot \
    </dev/null >/dev/null 2>"$log.qemu"
}
