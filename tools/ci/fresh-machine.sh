#!/usr/bin/env bash
# CI as a new contributor's first run on a fresh Debian 12 machine, without one: a Debian 12
# root file system made by mmdebstrap (minbase with git; none of this machine's packages, compiler cache,
# Wine prefixes or 32-bit lane image), entered with its own mount, PID, IPC and UTS
# namespaces (the machine's network), a clone of this checkout's HEAD in it, and
# `CI=true bash .ci/run` there. Prints the run's phase lines and how long it took.
#
#   tools/ci/fresh-machine.sh [--keep] [--base-cache FILE] [WORK]
#
# WORK          where the root file system goes (default /var/tmp/torvia-fresh-machine);
#               removed first, and afterwards unless --keep
# --base-cache  a tarball of the bare root (minbase, git, ca-certificates): made on the
#               first use, reused after, so a repeated run skips making it (the bare
#               root holds none of the toolchain, so the run still starts from nothing)
# The run's whole output: WORK.log. Exit status: the run's.
# Needs root (mmdebstrap, chroot, namespaces) and Debian's mirror.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
keep=0
base_cache=
while [ $# -gt 0 ]; do
  case "$1" in
    --keep) keep=1; shift ;;
    --base-cache) base_cache=$2; shift 2 ;;
    -*) echo "usage: tools/ci/fresh-machine.sh [--keep] [--base-cache FILE] [WORK]" >&2; exit 2 ;;
    *) break ;;
  esac
done
work=${1:-/var/tmp/torvia-fresh-machine}
log=$work.log
[ "$(id -u)" -eq 0 ] || { echo "ci-fresh-machine: needs root" >&2; exit 1; }
for tool in mmdebstrap unshare chroot git; do
  command -v "$tool" >/dev/null || { echo "ci-fresh-machine: $tool missing" >&2; exit 1; }
done
commit=$(git -C "$root" rev-parse HEAD)
: >"$log"
say() { echo "$*" | tee -a "$log"; }

# The mounts of a run live in its own mount namespace, so nothing of an earlier run is
# mounted here any more: the folder is plain files.
rm -rf "$work"
mkdir -p "$work"
rootfs=$work/root
start=$(date +%s)
sources=/etc/apt/sources.list.d/debian.sources
[ -f "$sources" ] || sources=/etc/apt/sources.list
if [ -n "$base_cache" ] && [ -s "$base_cache" ]; then
  say "ci-fresh-machine: bare Debian 12 from $base_cache"
  mkdir -p "$rootfs" && tar -xpf "$base_cache" -C "$rootfs"
else
  say "ci-fresh-machine: Debian 12 minbase with git and ca-certificates (mmdebstrap, $sources)"
  mmdebstrap --mode=root --variant=minbase --include=git,ca-certificates bookworm "$rootfs" "$sources" \
    >"$work/mmdebstrap.log" 2>&1 || { tail -20 "$work/mmdebstrap.log" >&2; exit 1; }
  if [ -n "$base_cache" ]; then
    mkdir -p "$(dirname "$base_cache")"
    tar -cpf "$base_cache.tmp" -C "$rootfs" . && mv "$base_cache.tmp" "$base_cache"
  fi
fi
say "ci-fresh-machine: root file system ready after $(( $(date +%s) - start )) s"

# The machine's own package sources (no deb-src: tools/setup/machine.sh adds that) and
# name service, as a machine of this network has.
rm -f "$rootfs/etc/apt/sources.list" "$rootfs"/etc/apt/sources.list.d/*
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
  cp /etc/apt/sources.list.d/debian.sources "$rootfs/etc/apt/sources.list.d/"
else
  cp /etc/apt/sources.list "$rootfs/etc/apt/sources.list"
fi
cp -L /etc/resolv.conf "$rootfs/etc/resolv.conf"
# The hosts file Debian's installer writes (a bare root has none): without it "localhost"
# is asked of DNS, which the tests' network namespace cannot reach.
printf '127.0.0.1\tlocalhost\n127.0.1.1\ttorvia-fresh\n::1\tlocalhost ip6-localhost ip6-loopback\n' \
  >"$rootfs/etc/hosts"
chmod 1777 "$rootfs/tmp"

# A clone of the checkout's last commit, as CI takes it.
mkdir -p "$rootfs/build"
git clone -q --no-hardlinks "$root" "$rootfs/build/torvia"
git -C "$rootfs/build/torvia" checkout -q "$commit"
say "ci-fresh-machine: commit $commit in $rootfs/build/torvia"

# Its own namespaces: the run's mounts, processes (all ended when the run ends, its Wine
# servers, displays and emulated machines included), IPC and host name. The root is made
# a mount point of its own, which `ip netns exec` needs (it marks / as a slave mount).
run_start=$(date +%s)
set +e
unshare --mount --pid --fork --ipc --uts --propagation private bash -c '
  set -e
  r=$1
  mount --bind "$r" "$r"
  mount -t proc proc "$r/proc"
  mount --rbind /sys "$r/sys"
  mount --rbind /dev "$r/dev"
  mount -t tmpfs -o mode=1777 tmpfs "$r/dev/shm"
  mount -t tmpfs -o mode=755 tmpfs "$r/run"
  hostname torvia-fresh
  cd "$r"
  exec chroot "$r" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb CI=true \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -c "cd /build/torvia && bash .ci/run"
' fresh-machine "$rootfs" 2>&1 | tee -a "$log"
status=${PIPESTATUS[0]}
set -e
say "ci-fresh-machine: .ci/run exited $status after $(( $(date +%s) - run_start )) s (commit $commit)"
echo "== phases:"
grep -aE '^== .* took |^tests took|^lane32: (image|guest|[0-9]+ passed)|^lane32 image:' "$log" || true
if [ "$keep" = 0 ] && [ "$status" = 0 ]; then rm -rf "$work"; fi
exit "$status"
