#!/usr/bin/env bash
# Runs the Python module's tests with the interpreter the module was built for; 77 (skipped)
# when it lacks pytest or numpy.
set -uo pipefail
py=$1
here=$(cd "$(dirname "$0")" && pwd)
if ! "$py" -c 'import pytest, numpy' 2>/dev/null; then
  echo "skipped: $py has no pytest or numpy (python3-pytest, python3-numpy)"
  exit 77
fi
exec "$py" -m pytest -q -p no:cacheprovider "$here"
