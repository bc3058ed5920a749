#!/usr/bin/env bash
# ctest-once-more.sh <preset>: one preset's tests; when every test that failed did so by
# timing out, those tests run once more, and the preset passes if they all pass then.
# Under Wine a program can hang for reasons outside it (docs/ARCHITECTURE.md: the
# wineserver ending under its programs); a test that hangs every time, or fails in any
# other way, still fails. What ran again is said in the output.
set -uo pipefail
preset=$1
log=$(mktemp)
trap 'rm -f "$log"' EXIT
ctest --preset "$preset" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
[ "$status" = 0 ] && exit 0
# ctest's summary: "	 80 - ProcessTest.NoHandleIsLeftOpenByTheQueries (Timeout)"
failed=$(sed -n '/^The following tests FAILED:/,$p' "$log" | grep -E '^[[:space:]]+[0-9]+ - ' || true)
[ -n "$failed" ] || exit "$status"
if grep -qv ' (Timeout)$' <<<"$failed"; then exit "$status"; fi
names=$(sed -E 's/^[[:space:]]+[0-9]+ - (.*) \(Timeout\)$/\1/' <<<"$failed")
echo "== $preset: $(wc -l <<<"$names") test(s) timed out; running them once more:"
echo "$names" | sed 's/^/   /'
pattern="^($(sed 's/[][\.*^$()+?{}|]/\\&/g' <<<"$names" | paste -sd'|'))\$"
ctest --preset "$preset" -R "$pattern"
