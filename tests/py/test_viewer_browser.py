"""The WASM viewer in a real browser: every layer view of the example
workspace with renderer=wasm, served by `python -m borvane_c4 serve` and
driven by tests/browser/check.mjs in headless Chromium.

Screenshots of the views land in the test's tmp_path (screens/).
"""

import pytest

from test_browser import VIEWER_BUILT, all_layers_page, assert_clean, bookshop, browser_tools, run_checks, serve, stop

# Used as fixtures by the test below.
__all__ = ["bookshop", "browser_tools"]

NARROW = {"width": 390, "height": 844}


@pytest.fixture
def viewer_built():
    if not VIEWER_BUILT:
        pytest.skip("the WASM viewer is not built: make build needs clang for wasm32-wasi with libc++ "
                    "(scripts/install-deps.sh installs it)")


def test_every_view_draws_with_the_wasm_viewer(viewer_built, browser_tools, bookshop, tmp_path):
    proc, base = serve(bookshop, browser_tools["mermaid"])
    try:
        pages = [
            # payment-provider is the one box with an https url.
            {"name": "wasm-context", "path": "/?layer=context&renderer=wasm", "kind": "wasm-view",
             "hover": "payment-provider", "open": True, "zoom": True},
            {"name": "wasm-container", "path": "/?layer=container&parent=bookshop&renderer=wasm", "kind": "wasm-view",
             "hover": "shop-api"},
            {"name": "wasm-component", "path": "/?layer=component&parent=shop-api&renderer=wasm",
             "kind": "wasm-view"},
            {"name": "wasm-code", "path": "/?layer=code&parent=orders&renderer=wasm", "kind": "wasm-view",
             "hover": "OrderService", "zoom": True},
            {"name": "wasm-narrow", "path": "/?layer=code&parent=orders&renderer=wasm", "kind": "wasm-view",
             "viewport": NARROW},
        ]
        all_layers = all_layers_page(base, "mode=all&renderer=wasm", "wasm-all")
        if all_layers["expect"] == 200:
            pages.append({**all_layers, "kind": "wasm-view"})
        report = run_checks(browser_tools, base, tmp_path, pages)
    finally:
        stop(proc)
    seen = report["by_name"]
    assert report["alarms"] == []

    for page in pages:
        view = seen[page["name"]]
        assert_clean(view)
        assert not view["statusVisible"] and view["bootStatus"] == "", view
        assert "renderer=mermaid" in view["fallbackHref"] and view["fallbackVisible"], view
        assert view["label"] == "Fit", view
        assert view["pixels"]["inked"] > view["pixels"]["total"] // 50, view  # something was drawn

    for name in ("wasm-context", "wasm-container", "wasm-code"):
        view = seen[name]
        assert view["cursor"] == "" and view["hovered"]["cursor"] == "pointer", view
        assert view["hovered"]["pixels"]["hash"] != view["pixels"]["hash"], view

    assert seen["wasm-context"]["opened"] is not None, seen["wasm-context"]
    assert seen["wasm-container"].get("opened") is None

    for name in ("wasm-context", "wasm-code"):
        view = seen[name]
        assert view["zoomedIn"]["label"] == "120%" and view["zoomedOut"]["label"] == "83%", view
        assert view["zoomedIn"]["pixels"]["hash"] != view["pixels"]["hash"], view
        assert view["reset"]["label"] == "Fit", view
