#!/bin/sh
# PID 1 of the lane's guest: mounts the kernel file systems and the job disk (/dev/vdb),
# runs the job disk's init.sh, then powers off. The job disk carries the work, so the
# image itself changes only with its packages.
PATH=/usr/sbin:/usr/bin:/sbin:/bin
export PATH
# The initramfs hands over /proc, /sys and /dev already mounted.
mountpoint -q /proc || mount -t proc proc /proc
mountpoint -q /sys || mount -t sysfs sys /sys
mountpoint -q /dev || mount -t devtmpfs dev /dev
mkdir -p /dev/pts /dev/shm
mount -t devpts devpts /dev/pts
mount -t tmpfs tmpfs /dev/shm
mount -t tmpfs tmpfs /tmp
mount -t tmpfs tmpfs /run
hostname lane32
ip link set lo up 2>/dev/null
mkdir -p /lane
if mount /dev/vdb /lane && [ -x /lane/init.sh ]; then
  /lane/init.sh
  echo "LANE32-INIT-EXIT $?"
else
  echo "LANE32-INIT-EXIT no-job-disk"
fi
sync
umount /lane 2>/dev/null
mount -o remount,ro / 2>/dev/null
sync
echo o > /proc/sysrq-trigger
sleep 60
