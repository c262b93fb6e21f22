"""`python -m borvane_c4 validate DOCS_DIR`: the check for CI pipelines."""

import json
import os
import subprocess
import sys

import pytest

from conftest import MODULE_ENV_VARS, PACKAGE_ROOT

CLEAN_MODEL = """
[[elements]]
id = "user"
workspace_id = "sidecar"
kind = "person"
name = "User"
description = "Buys books"

[[elements]]
id = "shop"
workspace_id = "sidecar"
kind = "software_system"
name = "Shop"
description = "Sells books"

[[relationships]]
id = "r1"
workspace_id = "sidecar"
from_id = "user"
to_id = "shop"
description = "Browses"
"""


def validate(docs, *options):
    env = {k: v for k, v in os.environ.items() if k not in MODULE_ENV_VARS}
    env["PYTHONPATH"] = str(PACKAGE_ROOT)
    return subprocess.run([sys.executable, "-m", "borvane_c4", "validate", str(docs), *options],
                          env=env, capture_output=True, text=True, timeout=120, check=False)


@pytest.fixture
def docs(tmp_path):
    path = tmp_path / "repo" / "docs"
    path.mkdir(parents=True)
    return path


def test_a_clean_workspace_passes_and_stays_untouched(docs):
    (docs / "model.toml").write_text(CLEAN_MODEL)
    done = validate(docs)
    assert done.returncode == 0, done.stdout + done.stderr
    assert done.stdout.splitlines()[-1] == "OK: 0 error, 0 warning, 0 info"
    assert sorted(p.name for p in docs.iterdir()) == ["model.toml"], "validation changes nothing"


def test_errors_fail_the_check_grouped_by_severity(docs):
    # A container without a parent cannot be written through the module, but
    # a hand-edited file can hold one.
    (docs / "model.toml").write_text(CLEAN_MODEL + '\n[[elements]]\nid = "api"\nworkspace_id = "sidecar"\nkind = "container"\nname = "API"\n')
    text = validate(docs)
    assert text.returncode == 1
    assert "error (" in text.stdout and text.stdout.splitlines()[-1].startswith("FAILED: ")

    as_json = validate(docs, "--format", "json")
    assert as_json.returncode == 1
    report = json.loads(as_json.stdout)
    assert report["ok"] is False and report["docs"] == str(docs)
    assert set(report["problems"]) == {"error", "warning", "info"}
    assert report["problems"]["error"]
    assert all(p["severity"] == severity for severity, ps in report["problems"].items() for p in ps)


def test_a_workspace_that_does_not_load_is_told_apart(docs):
    (docs / "model.toml").write_text("[[elements]\n")
    done = validate(docs)
    assert done.returncode == 2
    assert done.stderr.startswith("borvane_c4 validate: model.toml: ")
