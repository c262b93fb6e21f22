"""The files of the WASM scene viewer that the pages load from /wasm/.

`make build` puts them into this package's `wasm` folder: the ES module
borvane_c4_wasm.js with the scripts it imports, and borvane_c4_wasm_bg.wasm.
Only plain file names of those two types are served; nothing else in the
package is reachable through this address.
"""

from __future__ import annotations

import re
from pathlib import Path

VIEWER_DIR = Path(__file__).resolve().parent / "wasm"
VIEWER_TYPES = {".js": "text/javascript; charset=utf-8", ".wasm": "application/wasm"}
PLAIN_NAME = re.compile(r"[A-Za-z0-9_][A-Za-z0-9_.-]*")


def viewer_file(name: str) -> tuple[bytes, str] | None:
    """The bytes and content type of the viewer file `name`, or None when there is no such file."""
    suffix = Path(name).suffix
    if not PLAIN_NAME.fullmatch(name) or suffix not in VIEWER_TYPES:
        return None
    target = VIEWER_DIR / name
    if not target.is_file():
        return None
    return target.read_bytes(), VIEWER_TYPES[suffix]
