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

# Median wall time of a command over $runs runs, in milliseconds.
median() {
  local t=()
  for _ in $(seq "$runs"); do
    local t0 t1
    t0=$(date +%s%N)
    "$@" > /dev/null
    t1=$(date +%s%N)
    t+=($(((t1 - t0) / 1000000)))
  done
  printf '%s\n' "${t[@]}" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'
}

cosy="$real/bruker/cosy_hsqc_400/2"
dq="$real/varian/gDQCOSY.fid"
s1=$(median "$cli" process2d "$cosy" --cut 68 --no-filter-correction --window sine --f1-zf 1024 --f1-window sine -o "$work/cosy.2dp")
s2=$(median "$cli" process2d "$dq" --zf 1024 --window sine --f1-zf 512 --f1-window sine -o "$work/dq.2dp")
echo "sorvel-cli process2d, COSY 1024 x 256 -> 1024 x 1024 (QF, magnitude): ${s1} ms"
echo "sorvel-cli process2d, Varian DQCOSY 400 FIDs -> 1024 x 512 (States):   ${s2} ms"
if [ "$yardstick" = 1 ]; then
  y1=$(PYTHONPATH="$peer" median "$py" "$here/scripts/bench_2d_nmrglue.py" cosy "$cosy" 68 1024 1024 "$work/cosy.f4")
  y2=$(PYTHONPATH="$peer" median "$py" "$here/scripts/bench_2d_nmrglue.py" dqcosy "$dq" 1024 512 "$work/dq.f4")
  echo "nmrglue + numpy, the same COSY:   ${y1} ms"
  echo "nmrglue + numpy, the same DQCOSY: ${y2} ms"
fi
