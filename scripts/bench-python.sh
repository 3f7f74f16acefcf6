#!/usr/bin/env bash
# Reading and processing every FID of the real 400-FID Varian set from Python: the sorvel module
# against the nmrglue + numpy yardstick doing the same work (DC from the last 10 %, exponential
# window of 1 Hz, zero fill, FFT, real part), each a whole Python process, runs alternating; the
# medians are printed as FIDs/second with their ratio.
#   scripts/bench-python.sh [build-dir] [zero-fill points] [runs]
set -euo pipefail
build=${1:-build}
zf=${2:-8192}
runs=${3:-5}
here=$(cd "$(dirname "$0")/.." && pwd)
data="$here/../shared/data/real/varian/gDQCOSY.fid"
peer="$here/../shared/peer"
python=/usr/bin/python3
ls "$build"/python/sorvel*.so >/dev/null 2>&1 || { echo "build the module first: make build" >&2; exit 1; }
[ -d "$data" ] || { echo "real data not found at $data" >&2; exit 1; }
PYTHONPATH="$peer" "$python" -c 'import numpy, nmrglue' 2>/dev/null || { echo "nmrglue or numpy missing" >&2; exit 1; }
module=$(cd "$build/python" && pwd)

ours() {
  PYTHONPATH="$module" "$python" - "$data" "$zf" <<'PY'
import sys
import sorvel
path, zf = sys.argv[1], int(sys.argv[2])
ds = sorvel.read(path)
dc = round(ds.params["points"] * 0.10)
s = sorvel.process(ds, index="all", dc=dc, lb=1, zf=zf)
print(float(s.real.sum()))  # keep the result alive
PY
}
theirs() {
  PYTHONPATH="$peer" "$python" "$peer/batch_nmrglue.py" "$data" fid procpar /dev/null "$zf" nowrite
}

n=$(PYTHONPATH="$module" "$python" -c 'import sorvel, sys; print(sorvel.read(sys.argv[1]).params["fids"])' "$data")
now() { date +%s%N; }
rate() { awk -v n="$n" -v ns="$1" 'BEGIN { printf "%.0f", n / (ns / 1e9) }'; }
median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
r_ours="" r_theirs=""
for run in $(seq "$runs"); do
  t0=$(now); ours >/dev/null; t1=$(now); theirs >/dev/null 2>&1; t2=$(now)
  r_ours="$r_ours $(rate $((t1 - t0)))"
  r_theirs="$r_theirs $(rate $((t2 - t1)))"
done
m_ours=$(median $r_ours) m_theirs=$(median $r_theirs)
echo "$n FIDs read and zero-filled to $zf points, median of $runs, whole Python processes (start-up and imports included):"
echo "  sorvel module (read, process index='all')   $m_ours FIDs/s"
echo "  nmrglue + numpy (read, vectorised)         $m_theirs FIDs/s"
awk -v a="$m_ours" -v b="$m_theirs" 'BEGIN { printf "  ratio                                      %.1f x\n", a / b }'

# The same work in one Python session once everything is imported, as a notebook runs it.
PYTHONPATH="$module:$peer" "$python" - "$data" "$zf" "$runs" <<'PY'
import statistics, sys, time
import numpy as np
import nmrglue as ng
import sorvel
path, zf, runs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])

def ours():
    ds = sorvel.read(path)
    return sorvel.process(ds, index="all", dc=round(ds.params["points"] * 0.10), lb=1, zf=zf).real

def theirs():  # the yardstick's steps (batch_nmrglue.py) without its files
    dic, data = ng.varian.read(path)
    sw = float(dic["procpar"]["sw"]["values"][0])
    k = int(round(data.shape[-1] * 0.10))
    data = data - data[:, -k:].mean(axis=1, keepdims=True)
    data = ng.proc_base.em(data, lb=1.0 / sw)
    data = ng.proc_base.zf_size(data, zf)
    return ng.proc_base.fft(data).real

ours(), theirs()  # first calls: transform plans, caches
# Wall time, and the processor time of the process (all its threads), which a shared machine
# disturbs less.
t_ours, t_theirs, c_ours, c_theirs = [], [], [], []
for _ in range(runs):
    c0, t0 = time.process_time(), time.perf_counter()
    a = ours()
    c1, t1 = time.process_time(), time.perf_counter()
    b = theirs()
    c2, t2 = time.process_time(), time.perf_counter()
    t_ours.append(t1 - t0)
    t_theirs.append(t2 - t1)
    c_ours.append(c1 - c0)
    c_theirs.append(c2 - c1)
n = a.shape[0]
mo, mt = statistics.median(t_ours), statistics.median(t_theirs)
co, ct = statistics.median(c_ours), statistics.median(c_theirs)
print(f"in one Python session, modules imported, median of {runs}:")
print(f"  sorvel module                              {mo * 1e3:.0f} ms ({n / mo:.0f} FIDs/s), processor time {co * 1e3:.0f} ms")
print(f"  nmrglue + numpy                            {mt * 1e3:.0f} ms ({n / mt:.0f} FIDs/s), processor time {ct * 1e3:.0f} ms")
print(f"  ratio                                      {mt / mo:.1f} x (processor time {ct / co:.1f} x)")
PY
