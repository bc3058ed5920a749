#!/usr/bin/env bash
# CI on a machine that has run it before: a fresh clone of this checkout's HEAD and
# `CI=true bash .ci/run` in it, with the machine's compiler cache and the 32-bit lane's
# guest image as earlier runs left them. Prints the run's phase lines and how long it took.
#
#   tools/ci/warm-clone.sh [--keep] [DIR]
#
# DIR     the clone (default /tmp/torvia-warm-clone); removed first, and afterwards unless
#         --keep (its services are stopped by the run itself)
# The run's whole output: DIR.log. Exit status: the run's.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
keep=0
[ "${1:-}" = --keep ] && { keep=1; shift; }
dir=${1:-/tmp/torvia-warm-clone}
log=$dir.log
commit=$(git -C "$root" rev-parse HEAD)
rm -rf "$dir"
git clone -q --no-hardlinks "$root" "$dir"
git -C "$dir" checkout -q "$commit"
echo "ci-warm-clone: commit $commit in $dir; load: $(cut -d' ' -f1-3 /proc/loadavg)" | tee "$log"
start=$(date +%s)
set +e
(cd "$dir" && CI=true bash .ci/run) 2>&1 | tee -a "$log"
status=${PIPESTATUS[0]}
set -e
# A run that stopped early leaves the clone's services (display, namespace, wineserver) up.
bash "$dir/tools/services.sh" stop >/dev/null 2>&1 || true
echo "ci-warm-clone: .ci/run exited $status after $(( $(date +%s) - start )) s" | tee -a "$log"
echo "== phases:"
grep -aE '^== .* took |^tests took|^lane32: (image|guest|[0-9]+ passed)' "$log" || true
if [ "$keep" = 0 ]; then rm -rf "$dir"; fi
exit "$status"
