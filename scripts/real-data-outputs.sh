#!/usr/bin/env bash
# Processes every real data set with sorvel-cli under a few sets of conditions (process; series
# of arrays; process2d of 2D sets) and keeps the outputs, so that two builds can be compared file
# by file (a change to the numerical code must leave them identical, or say where they differ and
# by how much).
#   scripts/real-data-outputs.sh save BUILD-DIR OUT-DIR     # run the tool of BUILD-DIR, keep outputs
#   scripts/real-data-outputs.sh compare DIR-A DIR-B        # identical files, or the largest difference
# Arrays (series, pseudo-2D, 2D) run with --all; a data set the tool refuses keeps its message.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
real=${SORVEL_REAL_DATA:-$here/../shared/data/real}

save() {
  local build=$1 out=$2
  local cli="$build/bin/sorvel-cli"
  [ -x "$cli" ] || { echo "no $cli: build first" >&2; exit 1; }
  [ -d "$real" ] || { echo "real data not found at $real" >&2; exit 1; }
  mkdir -p "$out"
  out=$(cd "$out" && pwd)
  local work
  work=$(mktemp -d)
  trap 'rm -rf "$work"' RETURN
  # name | parameter file | data file (empty for single-file formats) | program extension
  local sets=(
    "bru-aspirin|bruker/aspirin_1h_300_xwinnmr/1/acqus|bruker/aspirin_1h_300_xwinnmr/1/fid|dmp"
    "bru-cadmium|bruker/cadmium_113Cd_wsolids_dcoffset/100/acqus|bruker/cadmium_113Cd_wsolids_dcoffset/100/fid|dmp"
    "bru-coffee|bruker/coffee_1h_400_topspin21/acqus|bruker/coffee_1h_400_topspin21/fid|dmp"
    "bru-h3po4|bruker/h3po4_1h_wsolids_nodigfilter/4/acqus|bruker/h3po4_1h_wsolids_nodigfilter/4/fid|dmp"
    "bru-cp80|bruker/cp_contact_series_13C_xwinnmr/80/acqus|bruker/cp_contact_series_13C_xwinnmr/80/fid|dmp"
    "bru-cp94|bruker/cp_contact_series_13C_xwinnmr/94/acqus|bruker/cp_contact_series_13C_xwinnmr/94/fid|dmp"
    "bru-ir|bruker/inversion_recovery_1h_pseudo2d/1/acqus|bruker/inversion_recovery_1h_pseudo2d/1/ser|dmp"
    "bru-29si|bruker/relax_29Si_satrec_dnp/100/acqus|bruker/relax_29Si_satrec_dnp/100/ser|dmp"
    "bru-15n|bruker/t1_15N_fir_lowfield_dnp/28/acqus|bruker/t1_15N_fir_lowfield_dnp/28/ser|dmp"
    "bru-cosy|bruker/cosy_hsqc_400/2/acqus|bruker/cosy_hsqc_400/2/ser|dmp"
    "var-1h|varian/1H.fid/procpar|varian/1H.fid/fid|vnp"
    "var-13c|varian/13C.fid/procpar|varian/13C.fid/fid|vnp"
    "var-proton|varian/proton.fid/procpar|varian/proton.fid/fid|vnp"
    "var-noesy|varian/2-Ketobutyric_acid_noesy.fid/procpar|varian/2-Ketobutyric_acid_noesy.fid/fid|vnp"
    "var-odnp|varian/PROTON_01.fid/procpar|varian/PROTON_01.fid/fid|vnp"
    "var-satrec|varian/satrec2D.fid/procpar|varian/satrec2D.fid/fid|vnp"
    "var-dqcosy|varian/gDQCOSY.fid/procpar|varian/gDQCOSY.fid/fid|vnp"
    "jeol-rutin1h|jeol/rutin_400/Rutin_3080ug200uL_DMSOd6_qHNMR_400MHz_Jeol.jdf||jdf"
    "jeol-rutin13c|jeol/rutin_400/Rutin_3080ug200uL_DMSOd6_13CNMR_400MHz_Jeol.jdf||jdf"
    "jeol-19f|jeol/fluorine_phosphorus_500/fluorine.jdf||jdf"
    "jeol-31p|jeol/fluorine_phosphorus_500/phosphorus.jdf||jdf"
    "jeol-chcl3|jeol/chcl3_600_dnplab/50percCHCL3.jdf||jdf"
    "jeol-pm1|jeol/pm032220_fid_and_processed/PM032220_3000U200U_Bin_180218_qH-1-1.jdf||jdf"
    "tnt-1d|tecmag/dnplab_1d_and_t1/1D.tnt||tnt"
    "tnt-t1|tecmag/dnplab_1d_and_t1/T1.tnt||tnt"
    "tnt-nut|tecmag/pynmr_13C_cp_nutation/11-13C-FID-dnp-DO-CP-InverseNutPh3-10msSpinLock.tnt||tnt"
    "dx-aspirin|jcampdx/aspirin_1h_bruker/1h.fid.dx||dx"
    "dx-naphtoic|jcampdx/naphtoicAcid_1h_bruker/1h.fid.dx||dx"
    "dx-nanalysis|jcampdx/nanalysis_60mhz/1h.jdx||dx"
    "dx-oxford|jcampdx/oxford_60mhz/1h.jdx||dx"
    "dx-19f|jcampdx/19f_baseline_bruker/19F_baseline_FID.dx||dx"
    "dx-pseudot1|jcampdx/nanalysis_60mhz/pseudoT1.jdx||dx"
  )
  # Conditions: the defaults; broadening with zero fill; Gaussian with a head cut and a phase;
  # the complex spectrum in full precision; a manual DC count with a tail cut and magnitude.
  local conds=(
    "plain|"
    "lb|--lb 1 --zf 65536 --phase 30,-10"
    "gb|--gb 2 --cut 3 --zf 16384 --phase -45,20 --pivot 100"
    "ri|--lb 0.5 --zf 32768 --format realimag"
    "mag|--dc 64 --cut-end 1024 --magnitude --format xy"
  )
  # Series (arrays): the defaults at one point; broadening, phase and an area.
  local series_conds=(
    "point|--at 100 --unit point"
    "area|--lb 1 --zf 16384 --phase 30,-10 --area 90:140 --unit point"
  )
  # Both 2D transforms of the 2D sets: sine bells; exponential broadening with a phase.
  local two_d=(bru-cosy var-dqcosy var-noesy)
  local two_d_conds=(
    "sine|--window sine --f1-zf 1024 --f1-window sine"
    "exp|--lb 2 --zf 2048 --phase 20 --f1-lb 5 --f1-zf 512 --f1-phase 10"
  )
  local entry name par dat ext cond cname args todat
  for entry in "${sets[@]}"; do
    IFS='|' read -r name par dat ext <<<"$entry"
    [ -f "$real/$par" ] || { echo "skip $name: missing $real/$par" >&2; continue; }
    rm -rf "${work:?}"/*
    cp "$real/$par" "$work/set.$ext"
    case $ext in
      dmp) cp "$real/$dat" "$work/set.dmd" ;;
      vnp) cp "$real/$dat" "$work/set.vnd" ;;
    esac
    todat=$("$cli" info "$work/set.$ext" --json 2>/dev/null | sed -n 's/.*"todat": \([0-9]*\).*/\1/p' || true)
    for cond in "${conds[@]}"; do
      IFS='|' read -r cname args <<<"$cond"
      mkdir -p "$out/$name/$cname"
      local all=()
      [ "${todat:-1}" -gt 1 ] && all=(--all)
      # shellcheck disable=SC2086
      local code=0
      "$cli" process "$work/set.$ext" "${all[@]}" $args -o "$out/$name/$cname/s.spc" \
        2>"$out/$name/$cname/stderr.txt" || code=$?
      echo "exit $code" >>"$out/$name/$cname/stderr.txt"
      sed -i "s|$work|WORK|g" "$out/$name/$cname/stderr.txt"
    done
    # Arrays: a point and an area followed through every FID; 2D sets: both transforms.
    [ "${todat:-1}" -gt 1 ] || continue
    for cond in "${series_conds[@]}"; do
      IFS='|' read -r cname args <<<"$cond"
      mkdir -p "$out/$name/series-$cname"
      local code=0
      # shellcheck disable=SC2086
      "$cli" series "$work/set.$ext" $args --json -o "$out/$name/series-$cname/t.dat" \
        >"$out/$name/series-$cname/table.json" 2>"$out/$name/series-$cname/stderr.txt" || code=$?
      echo "exit $code" >>"$out/$name/series-$cname/stderr.txt"
      sed -i "s|$work|WORK|g" "$out/$name/series-$cname/stderr.txt"
    done
    case " ${two_d[*]} " in *" $name "*) ;; *) continue ;; esac
    for cond in "${two_d_conds[@]}"; do
      IFS='|' read -r cname args <<<"$cond"
      mkdir -p "$out/$name/2d-$cname"
      local code=0
      # shellcheck disable=SC2086
      "$cli" process2d "$work/set.$ext" $args -o "$out/$name/2d-$cname/m.2dp" \
        2>"$out/$name/2d-$cname/stderr.txt" || code=$?
      # shellcheck disable=SC2086
      "$cli" process2d "$work/set.$ext" $args -o "$out/$name/2d-$cname/m.xyz" \
        2>>"$out/$name/2d-$cname/stderr.txt" || code=$?
      echo "exit $code" >>"$out/$name/2d-$cname/stderr.txt"
      sed -i "s|$work|WORK|g" "$out/$name/2d-$cname/stderr.txt"
    done
  done
  echo "outputs of $(find "$out" -name '*.spc' | wc -l) spectra, $(find "$out" -name 'table.json' | wc -l) series" \
       "and $(find "$out" -name '*.2dd' | wc -l) 2D spectra in $out"
}

compare() {
  local a=$1 b=$2
  # Numbers are printed with 15 significant digits, so two doubles a few bits apart can print a
  # whole unit of the last digit apart. A difference is reported beyond that unit, in units in the
  # last place (ulp) of the file's largest value (transform rounding is relative to it).
  /usr/bin/env python3 - "$a" "$b" <<'EOF2'
import math, os, sys
a, b = sys.argv[1], sys.argv[2]
def files(root):
    return {os.path.relpath(os.path.join(d, f), root) for d, _, fs in os.walk(root) for f in fs}
def num(t):
    try:
        v = float(t)
        return v if math.isfinite(v) else None
    except ValueError:
        return None
def digit_unit(v):
    return 10.0 ** (math.floor(math.log10(v)) - 14) if v > 0 else 0.0
fa, fb = files(a), files(b)
same = diff = 0
worst = 0.0
for rel in sorted(fa | fb):
    if rel not in fa or rel not in fb:
        print("only in", a if rel in fa else b, ":", rel); diff += 1; continue
    x, y = open(os.path.join(a, rel), "rb").read(), open(os.path.join(b, rel), "rb").read()
    if x == y:
        same += 1; continue
    diff += 1
    if rel.endswith(".2dd"):
        import struct
        n = min(len(x), len(y)) // 4
        fx, fy = struct.unpack(f"<{n}f", x[:4 * n]), struct.unpack(f"<{n}f", y[:4 * n])
        big = max((abs(v) for v in fy if math.isfinite(v)), default=0.0)
        worst2 = max((abs(u - v) for u, v in zip(fx, fy) if u != v), default=0.0)
        print(f"{rel}: {sum(u != v for u, v in zip(fx, fy))} of {n} singles differ, by at most {worst2:.3g} (largest value {big:.3g})"); continue
    if not rel.endswith(".spc"):
        lines = [f"{u!r} -> {v!r}" for u, v in zip(x.decode(errors="replace").splitlines(), y.decode(errors="replace").splitlines()) if u != v]
        print(f"{rel}: " + "; ".join(lines)); continue
    tx, ty = x.split(), y.split()
    if len(tx) != len(ty):
        print(f"{rel}: different layout"); continue
    big = max((abs(v) for v in map(num, tx) if v is not None), default=0.0)
    ulp = math.ulp(big) if big > 0 else 5e-324
    n = 0; excess = 0.0; text = 0
    for u, v in zip(tx, ty):
        if u == v: continue
        n += 1
        fu, fv = num(u), num(v)
        if fu is None or fv is None:
            text += 1; continue
        d = abs(fu - fv) - digit_unit(max(abs(fu), abs(fv)))
        excess = max(excess, d / ulp)
    worst = max(worst, excess)
    what = f", {text} words" if text else ""
    print(f"{rel}: {n} of {len(tx)} numbers differ{what}; beyond the last printed digit by at most {excess:.2g} ulp of the file's largest value")
print(f"{same} files identical, {diff} differ; largest difference beyond the printed digit {worst:.2g} ulp of a file's largest value")
EOF2
}

case ${1:-} in
  save) save "${2:?build dir}" "${3:?output dir}" ;;
  compare) compare "${2:?first dir}" "${3:?second dir}" ;;
  *) sed -n '2,7p' "$0"; exit 2 ;;
esac
