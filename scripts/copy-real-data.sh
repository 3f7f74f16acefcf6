#!/usr/bin/env bash
# Copies real data files the tests open from the shared data folder into the repository's lean
# copy (tests/data/real, same layout and names) and rewrites its SHA256SUMS.
#   scripts/copy-real-data.sh varian/1H.fid/fid varian/1H.fid/procpar ...
# Copy only from sources whose licence allows it, and credit a new source in
# tests/data/real/SOURCES.md. With no arguments, only SHA256SUMS is rewritten.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
from="$here/../shared/data/real"
to="$here/tests/data/real"
for rel in "$@"; do
  [ -f "$from/$rel" ] || { echo "copy-real-data: no file $from/$rel" >&2; exit 1; }
  mkdir -p "$to/$(dirname "$rel")"
  cp -p "$from/$rel" "$to/$rel"
  chmod 0644 "$to/$rel"
done
cd "$to"
find . -type f ! -name SHA256SUMS ! -name SOURCES.md -printf '%P\n' | LC_ALL=C sort | xargs -r -d '\n' sha256sum > SHA256SUMS
echo "tests/data/real: $(wc -l < SHA256SUMS) files, $(du -sh --exclude=SHA256SUMS . | cut -f1)"
