"""Eight Python threads mixing every kind of call, `init` included.

The native calls release the interpreter lock while they compute, so here
they really run at once (make check-sanitizers runs this under
ThreadSanitizer). Calls may fail with ValueError when an `init` on another
thread has just replaced the state (no docs bound yet, an element gone), but
nothing may crash, hang or raise anything else.
"""

import json
import threading

THREADS, ROUNDS = 8, 24
BASE = "https://docs.example"


def writes(native, t, i):
    person = f"p{t}-{i}"
    native.upsert_element(person, "person", person, None, "d", None, None, None)
    native.upsert_relationship(f"r{t}-{i}", person, "shop", "uses")
    native.upsert_adr(json.dumps({"id": f"adr-{t}-{i}", "title": "T", "status": "draft", "decided_at": "2026-01-01",
                                  "context": "c", "decision": "d", "consequences": "e"}), i % 4 == 0)
    native.upsert_flow(json.dumps({"id": f"f{t}-{i}", "title": "F", "kind": "c4_dynamic",
                                   "steps": [{"n": 1, "from_id": person, "to_id": "shop"}]}), False)


def reads(native, t, i):
    json.loads(native.get_model())
    json.loads(native.validate_workspace())
    json.loads(native.list_adrs(BASE))
    json.loads(native.get_view_links(BASE))


def renders(native, t, i):
    native.render_view_html("context", None, "", "layer", "mermaid")
    native.render_adrs_html(BASE)
    native.render_flows_html(BASE)
    json.loads(native.get_layer_diagram("container", "shop", BASE))
    json.loads(native.get_overview_diagram(BASE))


def scenes(native, t, i):
    json.loads(native.get_scene("layer", "context", None))
    json.loads(native.get_scene("layer", "container", "shop"))


def test_eight_threads_of_mixed_calls(bound, repo, tmp_path):
    docs = str(repo / "docs")
    bound.upsert_element("shop", "software_system", "Shop", None, "d", None, None, None)
    bound.upsert_element("api", "container", "API", "shop", "d", "Go", None, None)
    unexpected, refused = [], []

    def reinit(native, t, i):
        if i % 4 == 0:
            native.init(str(tmp_path / f"data-{t}-{i}"))
            native.bind_docs(docs)

    kinds = [writes, writes, reads, renders, renders, scenes, scenes, reinit]

    def run(t):
        for i in range(ROUNDS):
            try:
                kinds[t](bound, t, i)
            except ValueError as e:
                refused.append(e)
            except BaseException as e:  # noqa: BLE001 - reported below, a thread must not die silently
                unexpected.append(e)

    threads = [threading.Thread(target=run, args=(t,)) for t in range(THREADS)]
    for t in threads:
        t.start()
    for t in threads:
        t.join(timeout=600)
    assert not any(t.is_alive() for t in threads)
    assert not unexpected
    # Whatever was refused was refused for a reason this storm can cause.
    # (A validation error: a decision or flow written to a state that has no
    # binding yet, or whose elements an init has just dropped.)
    reasons = ("sidecar has no docs bind", "not found: ", "conflict: model.toml changed on disk", "validation: ")
    assert all(str(e).startswith(reasons) for e in refused), refused
    # The module still works, and the files still load.
    bound.bind_docs(docs)
    json.loads(bound.get_model())
