#!/usr/bin/env bash
# Copies real data the tests open from the shared data folder into the repository's lean copy
# (tests/data/real, same layout and names), then rewrites its SHA256SUMS (every file) and PARTIAL
# (every folder that holds only part of what the shared folder has, "." for the top).
#   scripts/copy-real-data.sh varian/1H.fid bruker/aspirin_1h_300_xwinnmr/1/acqus ...
# A folder is copied whole. Copy only from sources whose licence allows it, and credit a new
# source in tests/data/real/SOURCES.md. With no arguments, only the two lists are rewritten.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
from="$here/../shared/data/real"
to="$here/tests/data/real"
[ -d "$from" ] || { echo "copy-real-data: no shared data folder at $from" >&2; exit 1; }
for rel in "$@"; do
  rel=${rel%/}
  [ -e "$from/$rel" ] || { echo "copy-real-data: nothing at $from/$rel" >&2; exit 1; }
  mkdir -p "$to/$(dirname "$rel")"
  cp -pR "$from/$rel" "$to/$(dirname "$rel")/"
  chmod -R u+w,go-w,a+rX "$to/$rel"
done
cd "$to"
own='^(SHA256SUMS|PARTIAL|SOURCES\.md)$'
find . -type f -printf '%P\n' | grep -Ev "$own" | LC_ALL=C sort | xargs -r -d '\n' sha256sum >SHA256SUMS
find . -type d -printf '%P\n' | LC_ALL=C sort | while read -r dir; do
  shared=$(cd "$from/${dir:-.}" && find . -type f -printf '%P\n' | sort)
  here_=$(find "./${dir:-.}" -type f -printf "%P\n" | grep -Ev "$own" | sort)
  [ "$shared" = "$here_" ] || echo "${dir:-.}"
done >PARTIAL
echo "tests/data/real: $(wc -l <SHA256SUMS) files, $(du -sh --exclude=SHA256SUMS --exclude=PARTIAL --exclude=SOURCES.md . | cut -f1)"
