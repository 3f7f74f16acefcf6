#!/usr/bin/env bash
# The Snakemake workflow run as Slurm jobs on a single-node cluster started here, over the
# repository's real data sets: every output must be byte for byte the file "sorvel-cli process"
# writes, and the manifest one line per data set with the status the tool gives it. The daemons
# started are stopped by their process ids whatever happens.
#   scripts/slurm-workflow-test.sh [build-dir]
# Exit status 0 passed, 1 failed, 77 skipped (not root, or Slurm, munge or Snakemake missing).
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
cli=$build/bin/sorvel-cli
data=$here/tests/data/real
options="--all --lb 1 --phase 15"
# shellcheck source=scripts/slurm-cluster.sh
source "$here/scripts/slurm-cluster.sh"

slurm_can_start || exit 77
[ -x "$cli" ] || { echo "FAIL: $cli not built"; exit 1; }
# Snakemake's Slurm support asks sacct for the user's account; a bare environment may lack both.
export USER=${USER:-$(id -un)} HOME=${HOME:-/root}
export XDG_CACHE_HOME=${XDG_CACHE_HOME:-$build/test-cache}

work=$(mktemp -d /tmp/sorvel-slurm-test.XXXXXX)
finish() {
  slurm_stop
  rm -rf "$work"
}
trap finish EXIT
trap 'exit 1' INT TERM HUP

t0=$(date +%s.%N)
if ! slurm_start "$work/cluster"; then echo "FAIL: the Slurm cluster did not start"; exit 1; fi
t1=$(date +%s.%N)
echo "single-node Slurm cluster up in $(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", b - a }') s"

mkdir -p "$work/run"
cd "$work/run" || exit 1
if ! snakemake --snakefile "$here/workflow/Snakefile" --profile "$here/workflow/slurm" --jobs 8 \
    --default-resources runtime=10 mem_mb=200 slurm_partition=main \
    --config root="$data" out="$work/run/results" cli="$cli" "options=$options" >"$work/snakemake.log" 2>&1; then
  echo "FAIL: snakemake under Slurm"; tail -n 40 "$work/snakemake.log"; slurm_logs; exit 1
fi
t2=$(date +%s.%N)

fail=0
mapfile -t sets < <("$cli" batch "$data" --list)
jobs=$(find .snakemake/slurm_logs/rule_dataset -name '*.log' 2>/dev/null | wc -l)
if [ "$jobs" -ne "${#sets[@]}" ]; then
  echo "FAIL: ${#sets[@]} data sets but $jobs Slurm jobs"; fail=1
fi
lines=$(wc -l <results/manifest.jsonl)
[ "$lines" -eq "${#sets[@]}" ] || { echo "FAIL: $lines manifest lines for ${#sets[@]} data sets"; fail=1; }

# The direct route: "process" on each data set, its status against the manifest's.
for s in "${sets[@]}"; do
  mkdir -p "$(dirname "direct/$s")"
  # shellcheck disable=SC2086
  if "$cli" process "$data/$s" $options -o "direct/$s.spc" 2>/dev/null; then want=ok; else want=error; fi
  got=$(grep -F "{\"path\":\"$s\"," results/manifest.jsonl | sed -n 's/.*"status":"\([a-z]*\)".*/\1/p')
  [ "$got" = "$want" ] || { echo "FAIL: $s is '$got' in the manifest, '$want' by process"; fail=1; }
done
find direct -type d -empty -delete
if ! diff -r -x manifest.jsonl -x .manifest results direct; then
  echo "FAIL: the outputs differ from those of sorvel-cli process"; fail=1
fi
files=$(find direct -type f | wc -l)
t3=$(date +%s.%N)
echo "${#sets[@]} data sets as ${jobs} Slurm jobs in $(awk -v a="$t1" -v b="$t2" 'BEGIN { printf "%.1f", b - a }') s;" \
  "$files outputs compared with sorvel-cli process in $(awk -v a="$t2" -v b="$t3" 'BEGIN { printf "%.1f", b - a }') s"
[ $fail -eq 0 ] && echo "PASS: the workflow under Slurm wrote what sorvel-cli process writes"
exit $fail
