"""Shared helpers: real data (the repository's lean copy first, then the shared folder beside
the repository), the command-line tool the module must agree with, and nmrglue."""
import json
import os
import subprocess
import sys
from pathlib import Path

import pytest

SOURCE = Path(os.environ.get("SORVEL_SOURCE_DIR", Path(__file__).resolve().parents[2]))
REPO_DATA = SOURCE / "tests" / "data" / "real"
SHARED_DATA = SOURCE.parent / "shared" / "data" / "real"
MALFORMED = SOURCE.parent / "shared" / "data" / "malformed"
PEER = SOURCE.parent / "shared" / "peer"
CLI = os.environ.get("SORVEL_CLI", str(SOURCE / "build" / "bin" / "sorvel-cli"))


def _partial_folders():
    f = REPO_DATA / "PARTIAL"
    return {line.strip() for line in f.read_text().splitlines() if line.strip()} if f.exists() else set()


def real(rel):
    """Path of `rel` under the real data, or a skip naming it. A folder held only in part by the
    lean copy is taken from the shared folder."""
    repo = REPO_DATA / rel
    if repo.exists() and not (repo.is_dir() and rel.rstrip("/") in _partial_folders()):
        return str(repo)
    shared = SHARED_DATA / rel
    if shared.exists():
        return str(shared)
    pytest.skip(f"real data {rel} is in neither {REPO_DATA} nor {SHARED_DATA}")


def run_cli(*args):
    """sorvel-cli with `args`: (exit status, standard output, the message on standard error)."""
    p = subprocess.run([CLI, *map(str, args)], capture_output=True, text=True)
    return p.returncode, p.stdout, p.stderr


def cli_info(path):
    code, out, err = run_cli("info", path, "--json")
    assert code == 0, err
    return json.loads(out)


def nmrglue():
    if not (PEER / "nmrglue").is_dir():
        pytest.skip(f"nmrglue not found in {PEER}")
    if str(PEER) not in sys.path:
        sys.path.insert(0, str(PEER))
    try:
        import nmrglue as ng
    except ImportError as e:  # e.g. scipy missing
        pytest.skip(f"nmrglue cannot be imported: {e}")
    return ng
