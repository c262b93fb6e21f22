"""A process killed at any step of a committed decision write loses nothing.

The child process is killed with SIGKILL at a named step of the commit (the
module's test-only hook BORVANE_C4_TEST_CRASH_AT). Whatever the step, git's
index must never fall behind HEAD: otherwise the user's next ordinary
`git commit` would silently put the old record back.
"""

import json
import os
import signal
import subprocess
import sys

import pytest

from conftest import MODULE_ENV_VARS, PACKAGE_ROOT, git

CHILD = """
import sys
from borvane_c4 import _native
_native.init(sys.argv[1])
_native.bind_docs(sys.argv[2])
_native.set_adr_status("d1", "accepted")
"""

RECORD = "docs/adr/d1.toml"


def status_in(text):
    return next(line for line in text.splitlines() if line.startswith("status = "))


def kill_child_at(step, repo, tmp_path):
    env = {k: v for k, v in os.environ.items() if k not in MODULE_ENV_VARS}
    env.update(PYTHONPATH=str(PACKAGE_ROOT), BORVANE_C4_TEST_CRASH_AT=step)
    done = subprocess.run([sys.executable, "-c", CHILD, str(tmp_path / "child-data"), str(repo / "docs")],
                          env=env, capture_output=True, text=True, timeout=120, check=False)
    assert done.returncode == -signal.SIGKILL, done.stderr


@pytest.mark.parametrize("step, staged, committed", [
    ("commit-before-index", False, False),
    ("commit-before-ref", True, False),
    ("commit-after-ref", False, True),
])
def test_a_kill_during_a_commit_never_leaves_the_index_behind_head(bound, repo, tmp_path, step, staged, committed):
    bound.upsert_adr(json.dumps({"id": "d1", "title": "Queue", "status": "proposed", "decided_at": "2026-01-01",
                                 "context": "c", "decision": "d", "consequences": "e"}), True)
    head_before = git(repo, "rev-parse", "HEAD").strip()

    kill_child_at(step, repo, tmp_path)

    assert (git(repo, "rev-parse", "HEAD").strip() != head_before) == committed
    head_blob = git(repo, "rev-parse", f"HEAD:{RECORD}").strip()
    index_blob = git(repo, "rev-parse", f":{RECORD}").strip()
    disk_blob = git(repo, "hash-object", RECORD).strip()
    # The record written on disk is the new one at every step.
    assert status_in((repo / RECORD).read_text()) == 'status = "accepted"'
    # The index holds HEAD's version or the new one, never an older one.
    assert index_blob in (head_blob, disk_blob)
    assert (index_blob != head_blob) == staged

    # The user's next unrelated commit keeps (or completes) the new status.
    (repo / "x.txt").write_text("x\n")
    git(repo, "add", "x.txt")
    git(repo, "-c", "user.name=t", "-c", "user.email=t@example.com", "commit", "-q", "-m", "unrelated")
    expected = 'status = "accepted"' if staged or committed else 'status = "proposed"'
    assert status_in(git(repo, "show", f"HEAD:{RECORD}")) == expected
