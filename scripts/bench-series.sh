#!/usr/bin/env bash
# Throughput of `sorvel-cli series` over every FID of a real 400-FID Varian data set, side by side
# with `process --all` on the same conditions and, when numpy is at hand, with the nmrglue yardstick
# computing every spectrum of the set. Runs alternate; the median of each is printed as FIDs/second.
#   scripts/bench-series.sh [build-dir] [zero-fill points] [runs]
set -euo pipefail
build=${1:-build}
zf=${2:-8192}
runs=${3:-3}
here=$(cd "$(dirname "$0")/.." && pwd)
data="$here/../shared/data/real/varian/gDQCOSY.fid"
peer="$here/../shared/peer"
cli="$build/bin/sorvel-cli"
[ -x "$cli" ] || { echo "build first: make build" >&2; exit 1; }
[ -d "$data" ] || { echo "real data not found at $data" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$data/procpar" "$work/set.vnp"
cp "$data/fid" "$work/set.vnd"
mkdir "$work/out"
n=$("$cli" info "$work/set.vnp" --json | sed -n 's/.*"todat": \([0-9]*\).*/\1/p')
python=/usr/bin/python3
have_peer=0
PYTHONPATH="$peer" "$python" -c 'import numpy, nmrglue' 2>/dev/null && have_peer=1

now() { date +%s%N; }
rate() { awk -v n="$n" -v ns="$1" 'BEGIN { printf "%.0f", n / (ns / 1e9) }'; }
rates_series="" rates_all="" rates_peer=""
median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
for run in $(seq "$runs"); do
  t0=$(now)
  "$cli" series "$work/set.vnp" --lb 1 --zf "$zf" --phase 30,0 --at 1000 --unit point >/dev/null 2>&1
  t1=$(now)
  rm -f "$work"/out/*
  "$cli" process "$work/set.vnp" --all --lb 1 --zf "$zf" --phase 30,0 -o "$work/out/s.spc"
  t2=$(now)
  rates_series="$rates_series $(rate $((t1 - t0)))"
  rates_all="$rates_all $(rate $((t2 - t1)))"
  if [ "$have_peer" = 1 ]; then
    t3=$(now)
    PYTHONPATH="$peer" "$python" "$peer/batch_nmrglue.py" "$work" set.vnd set.vnp "$work/out/p" "$zf" nowrite >/dev/null
    t4=$(now)
    rates_peer="$rates_peer $(rate $((t4 - t3)))"
  fi
done
echo "$n FIDs zero-filled to $zf points, median of $runs, whole processes including start-up:"
echo "  sorvel-cli series (one value per FID, on all cores)  $(median $rates_series) FIDs/s"
echo "  sorvel-cli process --all (a file per FID)           $(median $rates_all) FIDs/s"
[ "$have_peer" = 1 ] && echo "  nmrglue + numpy, every spectrum, no files           $(median $rates_peer) FIDs/s"
exit 0
