#!/usr/bin/env bash
# Names the tests the last ctest run in a build folder skipped, with gtest's or the script's reason.
set -euo pipefail
log="${1:-build}/Testing/Temporary/LastTest.log"
[ -f "$log" ] || exit 0
skips=$(awk '
  /^[0-9]+\/[0-9]+ Test: / { name = $3 }
  /: Skipped$/             { if ((getline why) > 0) print "  " name ": " why }
  /^skipped: /             { print "  " name ": " substr($0, 10) }
' "$log" | sort -u)
[ -z "$skips" ] || printf 'Skipped tests:\n%s\n' "$skips"
