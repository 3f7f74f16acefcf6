#!/usr/bin/env bash
# The analysis kernels side by side with the numpy/scipy/nmrglue yardstick, in one run: baseline
# correction at 65536 and 1048576 points and a four-line fit of 2000 points
# (bench/bench_analysis.cpp and scripts/bench_analysis_nmrglue.py, which say what each compares).
# Prints the median wall time of each over the runs (Google Benchmark's repetitions; the
# yardstick's own repeats).
#   scripts/bench-analysis.sh [build-dir] [runs]
set -euo pipefail
build=${1:-build}
runs=${2:-5}
here=$(cd "$(dirname "$0")/.." && pwd)
bench="$build/bench/sorvel_bench"
peer="$here/../shared/peer"
[ -x "$bench" ] || { echo "build first: make build" >&2; exit 1; }
python=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" --benchmark_filter='^Analysis/' --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true \
  --benchmark_format=json 2>/dev/null >"$work/ours.json"
# The medians in milliseconds, and the rounds the smoother took (the yardstick's runs as many).
"$python" - "$work/ours.json" "$work/rounds" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
rounds = {}
print("Sorvel, median wall time:")
for b in runs:
    if b.get("aggregate_name") != "median":
        continue
    name = b["run_name"]
    print(f"  {name:<58} {b['real_time']:10.2f} ms")
    if name.startswith("Analysis/WhittakerBaseline/"):
        rounds[name.rsplit("/", 1)[1]] = int(round(b["rounds"]))
open(sys.argv[2], "w").write(f"{rounds.get('65536', 9)} {rounds.get('1048576', 8)}")
PY
echo
if PYTHONPATH="$peer" "$python" -c 'import numpy, scipy, nmrglue' 2>/dev/null; then
  echo "numpy / scipy / nmrglue, median wall time:"
  PYTHONPATH="$peer" "$python" "$here/scripts/bench_analysis_nmrglue.py" "$runs" $(cat "$work/rounds") |
    awk '{ t = $NF; $NF = ""; printf "  %-58s %10.2f ms\n", $0, t }'
else
  echo "no python3 with numpy, scipy and nmrglue (../shared/peer): yardstick skipped"
fi
