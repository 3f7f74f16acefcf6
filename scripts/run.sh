#!/usr/bin/env bash
# Starts Sorvel on a file; without a display says how to run it under Xvfb instead of failing obscurely.
set -euo pipefail
build=${1:-build}
file=${2:-}
bin="$build/bin/sorvel"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set)."
  echo "Start Sorvel under a virtual display with:"
  echo "  xvfb-run -a $bin ${file}"
  if [ -x "$build/bin/sorvel-cli" ] && [ -n "$file" ]; then
    out="$build/example-output"
    mkdir -p "$out"
    "$build/bin/sorvel-cli" process "$file" --lb 1 -o "$out/example.png"
    "$build/bin/sorvel-cli" process "$file" --lb 1 -o "$out/example.spc"
    echo "Processed $file headless: picture $out/example.png, spectrum $out/example.spc"
  fi
  exit 0
fi
exec "$bin" ${file:+"$file"}
