#!/usr/bin/env bash
# Installs the build into a scratch prefix and uses the installed program as a user's desktop
# would: sorvel-cli runs and reads the installed example, the help sits where the program looks
# for it, the desktop entry is valid, and with the MIME definitions in place the file types map
# to Sorvel. Exit 77 (skipped) when a desktop tool needed for a check is not installed.
set -euo pipefail
build=$1
version=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix="$tmp/usr"
fail=0
skipped=()
check() {  # check WHAT COMMAND...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; fail=1; fi
}
have() { command -v "$1" >/dev/null || { skipped+=("$1 ($2)"); return 1; }; }

cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" || { cat "$tmp/install.log"; exit 1; }

for f in bin/sorvel bin/sorvel-cli share/sorvel/help/index.html share/sorvel/examples/example.smd \
         share/applications/sorvel.desktop share/icons/hicolor/scalable/apps/sorvel.svg \
         share/mime/packages/sorvel.xml share/doc/sorvel/copyright share/doc/sorvel/README.md; do
  check "installed $f" test -s "$prefix/$f"
done
# The program looks for its help and examples in ../share/sorvel beside its own folder.
check "help beside the executable" test -f "$prefix/bin/../share/sorvel/help/index.html"

cli="$prefix/bin/sorvel-cli"
out=$("$cli" --version)
check "sorvel-cli --version says '$out'" test "$out" = "sorvel-cli $version"
# Run from elsewhere, on the installed example, as a user would.
(cd "$tmp" && "$cli" info "$prefix/share/sorvel/examples/example.smd") >"$tmp/info.txt"
check "sorvel-cli info on the installed example" grep -Eq '^points +4096$' "$tmp/info.txt"
check "sorvel-cli info names the format" grep -Eq '^format +SMD$' "$tmp/info.txt"

# The Python module, when the build made one: in the prefix's Python folder, importable there and
# reading the installed example.
if ls "$build"/python/sorvel.*so >/dev/null 2>&1; then
  module=$(find "$prefix/lib" -name 'sorvel.*so' -print -quit)
  check "installed the Python module" test -n "$module"
  if [ -n "$module" ]; then
    check "the installed module reads the installed example" env PYTHONPATH="$(dirname "$module")" \
      /usr/bin/python3 -c "import sorvel; assert sorvel.read('$prefix/share/sorvel/examples/example.smd').fid.shape == (1, 4096)"
  fi
fi

if have desktop-file-validate desktop-file-utils; then
  check "desktop entry is valid" desktop-file-validate "$prefix/share/applications/sorvel.desktop"
fi

if have update-mime-database shared-mime-info && have update-desktop-database desktop-file-utils &&
  have gio libglib2.0-bin; then
  # The install brought the prefix's caches up to date; the desktop looks there once the prefix
  # is among its data folders and its programs on the PATH.
  check "the install updated the MIME cache" test -s "$prefix/share/mime/mime.cache"
  check "the install updated the desktop entries' cache" test -s "$prefix/share/applications/mimeinfo.cache"
  export XDG_DATA_HOME="$tmp/home" XDG_DATA_DIRS="$prefix/share:/usr/share" PATH="$prefix/bin:$PATH"
  update-mime-database "$prefix/share/mime" 2>"$tmp/mime.err"
  check "MIME definitions compile without complaint" test ! -s "$tmp/mime.err"
  samples="$tmp/samples"
  mkdir -p "$samples"
  cp "$prefix/share/sorvel/examples/example.smd" "$samples/"
  printf 'TNT1.005TMAG\001\000\000\000' >"$samples/x.tnt"
  printf 'JEOL.NMR\001\001\000\002' >"$samples/delta-without-extension"
  printf '##TITLE= Parameter file, XWIN-NMR\n##JCAMPDX= 5.0\n' >"$samples/x.dmp"
  cp "$samples/x.dmp" "$samples/acqus"
  printf 'go_id 2 2 8 0 0 2 1 7 1 64\n' >"$samples/X.VNP"
  cp "$samples/X.VNP" "$samples/procpar"
  printf '\000\000\000\001' >"$samples/fid"
  printf '##TITLE= ibuprofen\n##JCAMP-DX= 5.01\n' >"$samples/1h.jdx"
  type_of() { gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'; }
  while read -r file want; do
    got=$(type_of "$samples/$file")
    check "$file is $want (got $got)" test "$got" = "$want"
  done <<'EOF'
example.smd application/x-sorvel-smd
x.tnt application/x-tecmag-tnt
delta-without-extension application/x-jeol-delta
x.dmp application/x-bruker-nmr
acqus application/x-bruker-nmr
X.VNP application/x-varian-vnmr
procpar application/x-varian-vnmr
fid application/x-nmr-fid
1h.jdx chemical/x-jcamp-dx
EOF
  # A file manager asks GIO which programs take a type: Sorvel is among them for every type it lists.
  for t in $(sed -n 's/^MimeType=//p' "$prefix/share/applications/sorvel.desktop" | tr ';' ' '); do
    check "Sorvel offered for $t" sh -c "gio mime '$t' | grep -q 'sorvel.desktop'"
  done
fi

((fail)) && exit 1
if ((${#skipped[@]})); then
  echo "skipped checks, missing: ${skipped[*]}"
  exit 77
fi
exit 0
