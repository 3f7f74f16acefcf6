#!/usr/bin/env bash
# Throughput of the batch tool over every FID of a real arrayed data set: read, DC offset, zero
# fill, window, FFT, phase, reference and write, one spectrum file per FID. Prints FIDs per second.
#   scripts/bench-cli.sh [build-dir] [zero-fill points]
set -euo pipefail
build=${1:-build}
zf=${2:-8192}
here=$(cd "$(dirname "$0")/.." && pwd)
data="$here/../shared/data/real/varian/gDQCOSY.fid"
cli="$build/bin/sorvel-cli"
[ -x "$cli" ] || { echo "build first: make build" >&2; exit 1; }
[ -d "$data" ] || { echo "real data not found at $data" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$data/procpar" "$work/set.vnp"
cp "$data/fid" "$work/set.vnd"
mkdir "$work/out"
n=$("$cli" info "$work/set.vnp" --json | sed -n 's/.*"todat": \([0-9]*\).*/\1/p')
best=0
for run in 1 2 3; do
  rm -f "$work"/out/*
  t0=$(date +%s%N)
  "$cli" process "$work/set.vnp" --all --lb 1 --zf "$zf" --phase 30,0 -o "$work/out/s.spc"
  t1=$(date +%s%N)
  best=$(awk -v n="$n" -v ns=$((t1 - t0)) -v b="$best" 'BEGIN { r = n / (ns / 1e9); print (r > b ? r : b) }')
done
printf '%d FIDs zero-filled to %d points: %.0f FIDs per second (best of 3, whole process incl. start-up)\n' "$n" "$zf" "$best"
