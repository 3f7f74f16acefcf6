#!/usr/bin/env bash
# Installs everything Sorvel needs to build, test and run on Debian. Idempotent:
# apt-get update runs only when a package is missing.
set -euo pipefail
PKGS=(
  g++ cmake ninja-build make pkg-config
  qt6-base-dev qt6-svg-dev libqt6svg6 libgl1-mesa-dev qt6-qpa-plugins
  libgtest-dev libgmock-dev libbenchmark-dev libfftw3-dev
  libsimpleini-dev libcli11-dev libfmt-dev nlohmann-json3-dev libgsl-dev
  xvfb xauth fonts-dejavu-core fonts-liberation xdg-utils poppler-utils
  x11-utils desktop-file-utils shared-mime-info libglib2.0-bin dpkg-dev file
  # the nmrglue yardstick of scripts/bench-cli.sh
  python3-numpy python3-scipy
  # the Python module and its tests
  python3-dev pybind11-dev python3-pybind11 python3-pytest
  # the fuzz targets (make fuzz; make test runs them briefly)
  clang libclang-rt-dev
  # the batch routes: the Snakemake workflow, the single-node Slurm cluster of its test, GNU parallel
  snakemake slurm-wlm munge parallel
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
