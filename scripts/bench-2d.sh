#!/usr/bin/env bash
# Both 2D transforms of real data sets by sorvel-cli process2d, whole process from the file to the
# saved 2D spectrum: the 1024 x 256 Bruker COSY to 1024 x 1024 and the 400-FID Varian States
# DQCOSY to 1024 x 512. With numpy and ../shared/peer, the equivalent nmrglue script runs beside it.
#   scripts/bench-2d.sh [build-dir] [runs]
set -euo pipefail
build=${1:-build}
runs=${2:-5}
here=$(cd "$(dirname "$0")/.." && pwd)
real="$here/../shared/data/real"
peer="$here/../shared/peer"
cli="$build/bin/sorvel-cli"
[ -x "$cli" ] || { echo "build first: make build" >&2; exit 1; }
[ -d "$real" ] || { echo "real data not found at $real" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
py=/usr/bin/python3
yardstick=0
[ -d "$peer/nmrglue" ] && "$py" -c 'import numpy' 2>/dev/null && yardstick=1

# Wall time of one run of a command, in microseconds. Every run writes new files (a file that
# is replaced is flushed to the disk first, which the yardstick never does).
run() {
  rm -f "$work"/out.*
  local t0 t1
  t0=$(date +%s%N)
  "$@" > /dev/null 2>&1
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000))
}
median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

cosy="$real/bruker/cosy_hsqc_400/2"
dq="$real/varian/gDQCOSY.fid"
# The commands take turns, run after run, so that both meet the same load.
s1=() s2=() y1=() y2=()
for _ in $(seq "$runs"); do
  s1+=("$(run "$cli" process2d "$cosy" --cut 68 --no-filter-correction --window sine --f1-zf 1024 --f1-window sine -o "$work/out.cosy.2dp")")
  [ "$yardstick" = 1 ] && y1+=("$(run env PYTHONPATH="$peer" "$py" "$here/scripts/bench_2d_nmrglue.py" cosy "$cosy" 68 1024 1024 "$work/out.cosy.f4")")
  s2+=("$(run "$cli" process2d "$dq" --zf 1024 --window sine --f1-zf 512 --f1-window sine -o "$work/out.dq.2dp")")
  [ "$yardstick" = 1 ] && y2+=("$(run env PYTHONPATH="$peer" "$py" "$here/scripts/bench_2d_nmrglue.py" dqcosy "$dq" 1024 512 "$work/out.dq.f4")")
done
ms() { awk -v u="$1" 'BEGIN { printf "%.0f", u / 1000 }'; }
m1=$(median "${s1[@]}") m2=$(median "${s2[@]}")
echo "whole processes, median of $runs:"
echo "sorvel-cli process2d, COSY 1024 x 256 -> 1024 x 1024 (QF, magnitude): $(ms "$m1") ms"
echo "sorvel-cli process2d, Varian DQCOSY 400 FIDs -> 1024 x 512 (States):   $(ms "$m2") ms"
if [ "$yardstick" = 1 ]; then
  n1=$(median "${y1[@]}") n2=$(median "${y2[@]}")
  echo "nmrglue + numpy, the same COSY:   $(ms "$n1") ms ($(awk -v a="$n1" -v b="$m1" 'BEGIN { printf "%.1f", a / b }') x)"
  echo "nmrglue + numpy, the same DQCOSY: $(ms "$n2") ms ($(awk -v a="$n2" -v b="$m2" 'BEGIN { printf "%.1f", a / b }') x)"
fi
