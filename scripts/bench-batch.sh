#!/usr/bin/env bash
# Many data sets at once, side by side in one run: "sorvel-cli batch" on all cores, the shell
# loop of "sorvel-cli process" a user writes without it, GNU parallel over "batch --list",
# and the Snakemake workflow on this machine and as Slurm jobs on a single-node cluster
# started here (as root; skipped otherwise). The tree is the repository's real data sets,
# copied COPIES times. The commands take turns, ROUNDS rounds; medians count.
#   scripts/bench-batch.sh [build-dir] [copies] [rounds]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
copies=${2:-3}
rounds=${3:-3}
cli=$build/bin/sorvel-cli
options="--all --lb 1"
cores=$(nproc)
[ -x "$cli" ] || { echo "build first: make build" >&2; exit 1; }
export USER=${USER:-$(id -un)} HOME=${HOME:-/root}
# shellcheck source=scripts/slurm-cluster.sh
source "$here/scripts/slurm-cluster.sh"

work=$(mktemp -d /tmp/sorvel-bench-batch.XXXXXX)
trap 'slurm_stop; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP
for ((c = 1; c <= copies; c++)); do
  mkdir -p "$work/tree/copy$c"
  cp -r "$here/tests/data/real/." "$work/tree/copy$c/"
done
tree=$work/tree
n=$("$cli" batch "$tree" --list | wc -l)

routes=(batch loop)
command -v parallel >/dev/null && routes+=(parallel)
command -v snakemake >/dev/null && routes+=(snakemake)
slurm=0
if slurm_can_start >/dev/null && slurm_start "$work/cluster" >/dev/null; then routes+=(slurm); slurm=1; fi

run_route() {
  local out=$work/out-$1
  rm -rf "$out" "$work/sm"
  mkdir -p "$out" "$work/sm"
  case $1 in
    batch) "$cli" batch "$tree" -o "$out" --jobs "$cores" $options || true ;;
    loop)
      "$cli" batch "$tree" --list | while IFS= read -r s; do
        mkdir -p "$(dirname "$out/$s")"
        "$cli" process "$tree/$s" $options -o "$out/$s.spc" 2>/dev/null || true
      done ;;
    parallel)
      "$cli" batch "$tree" --list |
        parallel -j "$cores" "mkdir -p \$(dirname $out/{}) && $cli process $tree/{} $options -o $out/{}.spc 2>/dev/null" || true ;;
    snakemake)
      (cd "$work/sm" && snakemake -q --snakefile "$here/workflow/Snakefile" --cores "$cores" \
        --config root="$tree" out="$out" cli="$cli" "options=$options" >/dev/null 2>&1) ;;
    slurm)
      (cd "$work/sm" && snakemake -q --snakefile "$here/workflow/Snakefile" --profile "$here/workflow/slurm" \
        --jobs 16 --default-resources runtime=10 mem_mb=200 slurm_partition=main \
        --config root="$tree" out="$out" cli="$cli" "options=$options" >/dev/null 2>&1) ;;
  esac
}

declare -A times
for ((r = 1; r <= rounds; r++)); do
  for route in "${routes[@]}"; do
    t0=$(date +%s%N)
    run_route "$route"
    t1=$(date +%s%N)
    times[$route]+="$(((t1 - t0) / 1000000)) "
  done
done
median() { tr ' ' '\n' <<<"$1" | grep . | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf '%d data sets (%d copies of tests/data/real), options "%s", %d cores, median of %d rounds:\n' \
  "$n" "$copies" "$options" "$cores" "$rounds"
b=$(median "${times[batch]}")
for route in "${routes[@]}"; do
  ms=$(median "${times[$route]}")
  awk -v r="$route" -v ms="$ms" -v n="$n" -v b="$b" 'BEGIN {
    printf "  %-10s %8.2f s  %7.1f data sets/s  %7.1f ms a data set  (%+.0f ms a data set beside batch)\n",
      r, ms / 1000, n / (ms / 1000), ms / n, (ms - b) / n }'
done
[ $slurm = 1 ] || echo "  (Slurm not measured: the single-node cluster needs root, munge, slurm-wlm and snakemake)"
