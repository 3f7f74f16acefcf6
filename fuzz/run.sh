#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build, one after the other on one core: first each input of
# its corpus (the seeds made from tests/data/real, the inputs found by earlier runs in the build
# folder, and the reproducers of past findings kept in tests/data/fuzz/<target>), then new inputs
# for SECONDS seconds. A finding stops the run; its input is left in BUILD/fuzz-findings.
#   fuzz/run.sh BUILD SECONDS [target...]
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
ROOT="$(dirname "$HERE")"
BUILD="$(cd "${1:?build folder}" && pwd)"
SECONDS_EACH="${2:?seconds per target}"
shift 2
TARGETS=("$@")
if ((${#TARGETS[@]} == 0)); then
  TARGETS=(fuzz_bruker fuzz_varian fuzz_delta fuzz_gx fuzz_cmx fuzz_own fuzz_tecmag fuzz_jcamp fuzz_spinsolve fuzz_pipe fuzz_pdata fuzz_params fuzz_chain)
fi

SEEDS="$BUILD/fuzz-seeds"
rm -rf "$SEEDS"
REAL="$ROOT/tests/data/real" python3 "$HERE/make_seeds.py" "$SEEDS"
mkdir -p "$BUILD/fuzz-findings"

status=0
for t in "${TARGETS[@]}"; do
  exe="$BUILD/fuzz/$t"
  [ -x "$exe" ] || { echo "fuzz: $exe is not built" >&2; exit 1; }
  found="$BUILD/fuzz-corpus/$t"
  mkdir -p "$found" "$SEEDS/$t"
  dirs=("$found" "$SEEDS/$t")
  [ -d "$ROOT/tests/data/fuzz/$t" ] && dirs+=("$ROOT/tests/data/fuzz/$t")
  log="$BUILD/fuzz-findings/$t.log"
  echo "fuzz: $t for ${SECONDS_EACH}s on $(find "${dirs[@]}" -type f | wc -l) corpus inputs"
  # Leaks are left to the ASan test run: a reader's static state is not a finding here. A smaller
  # quarantine than ASan's 256 MB keeps freed memory in use instead of faulting in fresh pages for
  # every read (a third of the time of a run); use after free of recent blocks is still caught.
  if ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:quarantine_size_mb=16 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
     "$exe" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -detect_leaks=0 -max_len=131072 -jobs=0 -workers=0 \
        -print_final_stats=1 -artifact_prefix="$BUILD/fuzz-findings/$t-" "${dirs[@]}" >"$log" 2>&1; then
    grep -E "^(stat::number_of_executed_units|stat::new_units_added)" "$log" | tr '\n' ' ' | sed "s/^/fuzz: $t: /"
    echo
  else
    echo "fuzz: $t FOUND A FAULT (log: $log)" >&2
    grep -E "finding:|ERROR:|runtime error|Test unit written" "$log" | head -20 >&2 || tail -40 "$log" >&2
    status=1
  fi
done
exit $status
