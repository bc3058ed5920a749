#!/usr/bin/env bash
# tools/test/ctest-once-more.sh <preset>: one preset's tests; when every test that failed
# did so by timing out, or without its program printing anything at all (it never reached
# main: gtest's main prints first), those tests run once more, and the preset passes if
# they all pass then. Under Wine a program can hang or fail to start for reasons outside
# it (docs/wine.md: the wineserver ending under its programs; a start that ends at once
# with no output); a test that does so every time, or fails in any other way, still
# fails. What ran again, and why, is said in the output.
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
# Each failed test's output, from ctest's own log of the run (the presets build in build/<preset>).
last_log=build/$preset/Testing/Temporary/LastTest.log
names=
while IFS= read -r line; do
  name=$(sed -E 's/^[[:space:]]+[0-9]+ - (.*) \([^)]*\)$/\1/' <<<"$line")
  case "$line" in
    *' (Timeout)') why="timed out" ;;
    *' (Failed)')
      why=
      # The lines between the test's "Output:" rule and "<end of output>": none means the
      # program printed nothing.
      if [ -f "$last_log" ] && python3 - "$last_log" "$name" <<'PY'
import re, sys
text = open(sys.argv[1], errors="replace").read()
m = re.search(r'"%s" start time:.*?\nOutput:\n-+\n(.*?)<end of output>' % re.escape(sys.argv[2]), text, re.S)
sys.exit(0 if m and not m.group(1).strip() else 1)
PY
      then why="ended with no output at all"; fi
      [ -n "$why" ] || exit "$status" ;;
    *) exit "$status" ;;
  esac
  echo "== $preset: $name $why"
  names+="$name"$'\n'
done <<<"$failed"
names=${names%$'\n'}
echo "== $preset: running $(wc -l <<<"$names") test(s) once more:"
echo "$names" | sed 's/^/   /'
pattern="^($(sed 's/[][\.*^$()+?{}|]/\\&/g' <<<"$names" | paste -sd'|'))\$"
ctest --preset "$preset" -R "$pattern"
