#!/usr/bin/env bash
# Throughput of the batch tool over every FID of a real 400-FID Varian data set (read, DC offset,
# zero fill, window, FFT, phase, reference and one spectrum file per FID), with one job and with
# all cores, side by side with the same work done by nmrglue and numpy (../shared/peer), and one
# process of a 262144-point spectrum. The commands take turns, five rounds; the medians count.
#   scripts/bench-cli.sh [build-dir] [zero-fill points] [rounds]
set -euo pipefail
build=${1:-build}
zf=${2:-8192}
rounds=${3:-5}
here=$(cd "$(dirname "$0")/.." && pwd)
real="$here/../shared/data/real"
peer="$here/../shared/peer"
data="$real/varian/gDQCOSY.fid"
cli="$(cd "$build" && pwd)/bin/sorvel-cli"
[ -x "$cli" ] || { echo "build first: make build" >&2; exit 1; }
[ -d "$data" ] || { echo "real data not found at $data" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$data/procpar" "$work/set.vnp"
cp "$data/fid" "$work/set.vnd"
cp "$real/varian/1H.fid/procpar" "$work/h1.vnp"
cp "$real/varian/1H.fid/fid" "$work/h1.vnd"
n=$("$cli" info "$work/set.vnp" --json | sed -n 's/.*"todat": \([0-9]*\).*/\1/p')
cores=$(nproc)
python=/usr/bin/python3
have_peer=0
if [ -d "$peer/nmrglue" ] && PYTHONPATH="$peer" "$python" -c 'import nmrglue, numpy' 2>/dev/null; then have_peer=1; fi

# seconds of wall time of one run of "$@"
run() {
  local t0 t1
  t0=$(date +%s%N)
  "$@" >/dev/null
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000))
}
declare -A times
keep() { times[$1]="${times[$1]:-} $2"; }
for round in $(seq "$rounds"); do
  for what in one all peer big; do
    rm -rf "$work/out" && mkdir "$work/out"
    case $what in
      one) keep one "$(run "$cli" process "$work/set.vnp" --all --jobs 1 --lb 1 --zf "$zf" --phase 30,0 -o "$work/out/s.spc")" ;;
      all) keep all "$(run "$cli" process "$work/set.vnp" --all --jobs "$cores" --lb 1 --zf "$zf" --phase 30,0 -o "$work/out/s.spc")" ;;
      peer) [ $have_peer = 1 ] && keep peer "$(run env PYTHONPATH="$peer" "$python" "$peer/batch_nmrglue.py" "$work" set.vnd set.vnp "$work/out/s" "$zf" write)" ;;
      big) keep big "$(run "$cli" process "$work/h1.vnp" --lb 0.3 --zf 262144 -o "$work/out/big.spc")" ;;
    esac
  done
done
# the median of a figure's times, in microseconds
declare -A best
for k in "${!times[@]}"; do
  best[$k]=$(printf '%s\n' ${times[$k]} | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
done
rate() { awk -v n="$n" -v us="$1" 'BEGIN { printf "%.0f", n / (us / 1e6) }'; }
printf '%d FIDs zero-filled to %d points, one spectrum file each (whole process, median of %d):\n' "$n" "$zf" "$rounds"
printf '  sorvel-cli, 1 job:        %8.3f s  %6s FIDs/s\n' "$(awk -v u="${best[one]}" 'BEGIN{print u/1e6}')" "$(rate "${best[one]}")"
printf '  sorvel-cli, %d jobs:       %8.3f s  %6s FIDs/s\n' "$cores" "$(awk -v u="${best[all]}" 'BEGIN{print u/1e6}')" "$(rate "${best[all]}")"
if [ $have_peer = 1 ]; then
  printf '  nmrglue + numpy:          %8.3f s  %6s FIDs/s\n' "$(awk -v u="${best[peer]}" 'BEGIN{print u/1e6}')" "$(rate "${best[peer]}")"
  printf '  nmrglue / sorvel-cli (%d jobs): %.1f\n' "$cores" "$(awk -v a="${best[peer]}" -v b="${best[all]}" 'BEGIN{print a/b}')"
else
  echo "  (nmrglue not run: needs $peer and python3-numpy)"
fi
printf 'one 16384-point Varian FID zero-filled to 262144 points, spectrum file: %.3f s\n' \
  "$(awk -v u="${best[big]}" 'BEGIN{print u/1e6}')"
