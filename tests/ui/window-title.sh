#!/usr/bin/env bash
# The caption on screen is exactly the program's own text. Read back from the X server
# (_NET_WM_NAME and WM_NAME, what a window manager shows), not from Qt, which can add to it on
# the way to the platform. Runs the real program under a virtual X display on the example.
# Exit 77 (skipped) when the X tools are not installed.
set -euo pipefail
exe=$1
example=$2
for tool in xvfb-run xprop xwininfo; do
  command -v "$tool" >/dev/null || { echo "skipped: missing $tool (packages xvfb, x11-utils)"; exit 77; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# A copy of the program, so its settings are written beside the copy and not into the build.
cp "$exe" "$tmp/sorvel"
cp "$example" "$tmp/x.smd"

cat >"$tmp/look.sh" <<'EOF'
set -euo pipefail
tmp=$1
QT_QPA_PLATFORM=xcb "$tmp/sorvel" "$tmp/x.smd" >"$tmp/sorvel.log" 2>&1 &
pid=$!
id=
for _ in $(seq 1 300); do
  # The main window: a top-level window of the program with a title.
  id=$(xwininfo -root -children 2>/dev/null | awk '/Sorvel \(Ver/ {print $1; exit}')
  [ -n "$id" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$id" ]; then
  echo "no main window appeared"; cat "$tmp/sorvel.log"
  kill "$pid" 2>/dev/null || true
  exit 1
fi
sleep 0.5  # the caption is set once the file is open
xprop -id "$id" _NET_WM_NAME WM_NAME WM_CLASS
kill "$pid"
wait "$pid" || true
EOF
LC_ALL=C.UTF-8 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$tmp/look.sh" "$tmp" >"$tmp/props.txt"
cat "$tmp/props.txt"
want='"  Sorvel (Ver.1.71)  x.smd"'
value() { sed -n "s/^$1([A-Z_0-9]*) = //p" "$tmp/props.txt"; }
for prop in _NET_WM_NAME WM_NAME; do
  [ "$(value "$prop")" = "$want" ] || { echo "FAILED: $prop is not $want"; exit 1; }
done
echo "ok: the window title is exactly $want"
