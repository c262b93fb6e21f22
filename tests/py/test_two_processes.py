"""Two processes bound to one docs tree: no acknowledged write is lost.

Each process writes elements (and now and then a committed decision) into
the same docs directory. A write that finds model.toml changed by the other
process is refused; the process then reloads with bind_docs and retries, as
a real client would. Every write a process saw succeed must be in the files.
"""

import json
import os
import subprocess
import sys
import tomllib

from conftest import MODULE_ENV_VARS, PACKAGE_ROOT, git

WRITES = 40

CHILD = """
import json, sys
from borvane_c4 import _native
tag, data, docs, writes = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
_native.init(data)
_native.bind_docs(docs)
acked, decisions, refusals = [], [], 0
for i in range(writes):
    pid = f"{tag}-{i}"
    while True:
        try:
            _native.upsert_element(pid, "person", pid, None, None, None, None, None)
            break
        except ValueError as e:
            if "model.toml changed on disk" not in str(e):
                raise
            refusals += 1
            _native.bind_docs(docs)
    acked.append(pid)
    if i % 8 == 0:
        _native.upsert_adr(json.dumps({"id": f"adr-{pid}", "title": "T", "status": "draft",
            "decided_at": "2026-01-01", "context": "c", "decision": "d", "consequences": "e"}), True)
        decisions.append(f"adr-{pid}")
print(json.dumps({"acked": acked, "decisions": decisions, "refusals": refusals}))
"""


def test_two_processes_on_one_docs_tree_lose_no_acknowledged_write(repo, tmp_path):
    docs = repo / "docs"
    env = {k: v for k, v in os.environ.items() if k not in MODULE_ENV_VARS}
    env["PYTHONPATH"] = str(PACKAGE_ROOT)
    children = [subprocess.Popen([sys.executable, "-c", CHILD, tag, str(tmp_path / tag), str(docs), str(WRITES)],
                                 env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                for tag in ("a", "b")]
    reports = []
    for child in children:
        out, err = child.communicate(timeout=300)
        assert child.returncode == 0, err
        reports.append(json.loads(out))

    acked = {pid for r in reports for pid in r["acked"]}
    assert len(acked) == 2 * WRITES
    on_disk = tomllib.loads((docs / "model.toml").read_text())
    assert {e["id"] for e in on_disk["elements"]} == acked
    decisions = {d for r in reports for d in r["decisions"]}
    assert {p.stem for p in (docs / "adr").glob("*.toml")} == decisions
    committed = git(repo, "ls-tree", "--name-only", "HEAD", "docs/adr/").split()
    assert {name.rsplit("/", 1)[1].removesuffix(".toml") for name in committed} == decisions
    # Neither a temporary file nor the lock file is left behind.
    assert sorted(p.name for p in docs.iterdir()) == ["adr", "flows", "model.toml"]


def test_a_model_file_changed_on_disk_is_not_overwritten(bound, repo):
    docs = repo / "docs"
    bound.upsert_element("mine", "person", "Mine", None, None, None, None, None)
    bound.upsert_element("shop", "software_system", "Shop", None, None, None, None, None)
    edited = (docs / "model.toml").read_text() + (
        '\n[[elements]]\nid = "theirs"\nworkspace_id = "sidecar"\nkind = "person"\nname = "Theirs"\n')
    (docs / "model.toml").write_text(edited)

    for write in (lambda: bound.upsert_element("more", "person", "More", None, None, None, None, None),
                  lambda: bound.upsert_relationship("r1", "mine", "shop", None),
                  lambda: bound.delete_relationship("r1")):
        try:
            write()
        except ValueError as e:
            assert str(e).startswith("conflict: model.toml changed on disk since this process last read or wrote it")
        else:
            raise AssertionError("the write was not refused")
    assert (docs / "model.toml").read_text() == edited
    assert "more" not in {e["id"] for e in json.loads(bound.get_model())["elements"]}

    bound.bind_docs(str(docs))
    bound.upsert_element("more", "person", "More", None, None, None, None, None)
    ids = {e["id"] for e in tomllib.loads((docs / "model.toml").read_text())["elements"]}
    assert ids == {"mine", "shop", "theirs", "more"}


def test_a_lock_left_by_a_dead_process_is_taken_over(bound, repo):
    done = subprocess.run([sys.executable, "-c", "import os; print(os.getpid())"],
                          capture_output=True, text=True, check=True)
    lock = repo / "docs" / ".borvane-c4.lock"
    lock.write_text(done.stdout)  # that process has ended
    bound.upsert_element("u", "person", "U", None, None, None, None, None)
    assert not lock.exists()
