"""The built WASM viewer outside the browser: its geometry suite in Node
(tests/viewer) against the built module, and the files the web front end
serves for it."""

import shutil
import subprocess
from pathlib import Path
from wsgiref.util import setup_testing_defaults

import pytest

from borvane_c4.viewer_files import VIEWER_DIR
from borvane_c4.web import WebApp

ROOT = Path(__file__).resolve().parents[2]
WASM = VIEWER_DIR / "borvane_c4_wasm_bg.wasm"

pytestmark = pytest.mark.skipif(
    not WASM.is_file(),
    reason="the WASM viewer is not built: make build needs clang for wasm32-wasi with libc++ "
           "(scripts/install-deps.sh installs it)")


def test_geometry_in_node_against_the_built_module():
    node = shutil.which("node")
    if node is None:
        pytest.skip("the viewer's Node tests need node")
    done = subprocess.run([node, "--test", str(ROOT / "tests" / "viewer")], capture_output=True, text=True,
                          timeout=120, check=False)
    assert done.returncode == 0, done.stdout[-3000:] + done.stderr[-2000:]


@pytest.mark.parametrize("name, content_type", [
    ("borvane_c4_wasm.js", "text/javascript; charset=utf-8"),
    ("viewer_scene.js", "text/javascript; charset=utf-8"),
    ("borvane_c4_wasm_bg.wasm", "application/wasm"),
])
def test_the_viewer_files_are_served(initialized, name, content_type):
    environ: dict = {}
    setup_testing_defaults(environ)
    environ["PATH_INFO"] = "/wasm/" + name
    replies = []
    body = b"".join(WebApp()(environ, lambda status, headers: replies.append((status, dict(headers)))))
    status, headers = replies[0]
    assert status == "200 OK"
    assert headers["Content-Type"] == content_type
    assert body == (VIEWER_DIR / name).read_bytes()
