#!/usr/bin/env bash
# A release build refuses a change log that does not head with the version it builds and
# that version's date: the release preset configured with each change log below (the
# tree's own is proven by the kit, kit.release).
#   changelog_gate.sh <version> <work folder>
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
version=$1
work=$2
rm -rf "$work" && mkdir -p "$work"
older="## 1.0.0 (2026-12-14)"
# case | its head | refused?
cases=(
  "unreleased|## Unreleased|yes"
  "older|$older|yes"
  "undated|## $version|yes"
  "misdated|## $version (2027-13-05)|yes"
  "other-form|## [$version] - 2027-01-05|yes"
  "headless||yes"
  "dated|## $version (2027-01-05)|no"
)
status=0
cd "$root"
for c in "${cases[@]}"; do
  IFS='|' read -r name head refused <<<"$c"
  log=$work/$name.md
  if [ -z "$head" ]; then
    printf '# Change log\n\nNo version yet.\n' > "$log"
  else
    printf '# Change log\n\n%s\n\n- a change\n\n%s\n\nFirst kit.\n' "$head" "$older" > "$log"
  fi
  rc=0
  output=$(cmake --preset release-win64 -B "$work/$name" -DTORVIA_CHANGELOG="$log" 2>&1) || rc=$?
  if [ $refused = yes ]; then
    if [ $rc != 0 ] && grep -q "heads with" <<<"$output"; then
      echo "$name: refused: $(grep -A1 'heads with' <<<"$output" | tr -s ' \n' ' ' | cut -c1-160)"
    else
      echo "FAIL: $name ('$head'): the release build was not refused for its change log (exit $rc)"; status=1
    fi
  elif [ $rc = 0 ]; then
    echo "$name: accepted"
  else
    echo "$output" | tail -20; echo "FAIL: $name ('$head'): refused"; status=1
  fi
  rm -rf "$work/$name"
done
exit $status
