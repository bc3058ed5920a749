#!/usr/bin/env bash
# Benchmarks, each printing its figures and its ratios to baselines measured in the
# same run. Not part of the tests: figures are reported, never asserted. Ends with one
# table (benchmark, figure, baseline, ratio, goal, and the ratio of the previous run),
# also written to out/bench/results.tsv (the previous one is kept as previous.tsv).
#   bash tools/bench.sh [name_bench.exe ...]
# A benchmark reports a row by printing a tab-separated line
#   result<TAB>benchmark<TAB>figure<TAB>baseline<TAB>ratio<TAB>goal
# and for those that print none, lines of the form "<what> = <ratio> (goal <goal>)" are taken.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash tools/setup.sh >/dev/null
bash tools/build.sh win64 >/dev/null
out=$root/out/bench
mkdir -p "$out"
bin=$root/build/win64/bin
# Every benchmark program of the test build, or those named.
benches=("$@")
if [ ${#benches[@]} -eq 0 ]; then
  benches=()
  for f in "$bin"/*_bench.exe; do benches+=("$(basename "$f")"); done
fi
rows=$(mktemp)
trap 'rm -f "$rows"' EXIT
for b in "${benches[@]}"; do
  echo "== $b"
  if [ "$b" = update_bench.exe ]; then
    # It needs the local update service and the native baselines: its script provides both.
    bash Update/bench/update_bench.sh 2>&1 || echo "($b failed: $?)"
  else
    (cd "$bin" && "$root/tools/wine/run" "$b" 2>&1) || echo "($b failed: $?)"
  fi | tr -d "\r" | ROWS="$rows" B="${b%.exe}" python3 -c '
import os, re, sys
bench = os.environ["B"]
rows, scraped = [], []
for line in sys.stdin:
    line = line.rstrip("\n")
    if line.startswith("result\t"):
        rows.append(line.split("\t")[1:6])
        continue
    print(line, flush=True)
    m = re.match(r"\s*(.*?)\s*=\s*([0-9.]+)\s*\(goal:?\s*([^)]*)\)", line)
    if m:
        scraped.append([m.group(1), "-", "-", m.group(2), m.group(3)])
rows = rows or scraped  # the ratio lines count only for a benchmark without result lines
with open(os.environ["ROWS"], "a") as f:
    for r in rows:
        r[0] = bench + ": " + r[0]
        f.write("\t".join(r) + "\n")
' 
done

[ -f "$out/results.tsv" ] && cp "$out/results.tsv" "$out/previous.tsv"
{
  echo "# $(date -u +%Y-%m-%dT%H:%MZ) $(git rev-parse --short HEAD 2>/dev/null || echo '?')"
  printf 'benchmark\tfigure\tbaseline\tratio\tgoal\n'
  cat "$rows"
} > "$out/results.tsv"
echo
echo "== results (out/bench/results.tsv)"
python3 - "$out/results.tsv" "$out/previous.tsv" <<'PY'
import sys
def load(path):
    try:
        lines = [l.rstrip("\n").split("\t") for l in open(path) if not l.startswith("#")]
    except OSError:
        return []
    return lines[1:]
rows, previous = load(sys.argv[1]), {r[0]: r[3] for r in load(sys.argv[2]) if len(r) >= 5}
table = [["benchmark", "figure", "baseline", "ratio", "goal", "previous"]]
table += [r[:5] + [previous.get(r[0], "-")] for r in rows if len(r) >= 5]
widths = [max(len(r[i]) for r in table) for i in range(6)]
for r in table:
    print("  ".join(c.ljust(w) for c, w in zip(r, widths)).rstrip())
PY
