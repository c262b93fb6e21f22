"""A generated architecture model for the viewer's browser tests and its
benchmark: persons, software systems with containers, components and code
classes, external systems, and about 1.2 relationships per element, most
between classes of one component, fewer across components, containers and
systems, plus persons using systems and systems calling externals. The same
size and seed always give the same model.

It is written as model.toml directly: writing 200 elements one by one would
rewrite the file 200 times. Relationships between containers or components
are left out, so the model passes the atom-edge rule.
"""

from __future__ import annotations

import random
import subprocess
from pathlib import Path

WORDS = ["Order", "Payment", "Catalog", "Invoice", "Customer", "Shipping", "Stock", "Price", "Review", "Search",
         "Account", "Report", "Audit", "Ledger", "Cart", "Coupon", "Email", "Session", "Token", "Profile"]
ROLES = ["Service", "Repository", "Handler", "Gateway", "Controller", "Store", "Client", "Mapper", "Queue", "Job"]
VERBS = ["Reads", "Writes", "Calls", "Publishes", "Loads", "Checks", "Sends", "Updates"]


def nested_model(size: int, seed: int = 1) -> tuple[list[dict], list[dict]]:
    """Elements and relationships of about `size` elements."""
    rng = random.Random(seed)
    elements: list[dict] = []
    relationships: list[dict] = []

    def add(eid: str, kind: str, name: str, parent: str | None = None) -> str:
        elements.append({"id": eid, "kind": kind, "name": name, "parent_id": parent})
        return eid

    def relate(a: str, b: str) -> None:
        verb = rng.choice(VERBS)
        relationships.append({"id": f"r{len(relationships)}", "from_id": a, "to_id": b,
                              "description": f"{verb} {rng.choice(WORDS).lower()}s"})

    systems_count = max(2, size // 50)
    persons = [add(f"person{i}", "person", f"{rng.choice(WORDS)} user {i}") for i in range(max(2, size // 60))]
    externals = [add(f"ext{i}", "external", f"{rng.choice(WORDS)} provider") for i in range(max(2, size // 60))]
    components_count = systems_count * 9
    classes_left = max(2 * components_count, size - len(persons) - len(externals) - systems_count * (1 + 3 + 9))
    systems, classes_by_component, classes_by_container = [], [], []
    for s in range(systems_count):
        system = add(f"sys{s}", "software_system", f"{WORDS[s % len(WORDS)]} platform")
        systems.append(system)
        for c in range(3):
            container = add(f"{system}c{c}", "container", f"{rng.choice(WORDS)} {rng.choice(['API', 'app', 'worker'])}",
                            system)
            classes_by_container.append([])
            for k in range(3):
                component = add(f"{container}k{k}", "component", f"{rng.choice(WORDS)} {rng.choice(ROLES).lower()}s",
                                container)
                count = classes_left // components_count + (1 if len(classes_by_component) < classes_left % components_count else 0)
                classes = [add(f"{component}x{i}", "code", f"{rng.choice(WORDS)}{rng.choice(ROLES)}", component)
                           for i in range(count)]
                classes_by_component.append(classes)
                classes_by_container[-1].extend(classes)
    for classes in classes_by_component:
        for a, b in zip(classes, classes[1:]):
            relate(a, b)
    every_class = [c for classes in classes_by_component for c in classes]
    # Most other calls stay inside one container; the rest go anywhere.
    for k in range(2 * len(every_class) // 3):
        pool = rng.choice(classes_by_container) if k % 5 < 3 else every_class
        a, b = rng.sample(pool, 2)
        relate(a, b)
    for _ in range(len(every_class) // 10):
        relate(rng.choice(every_class), rng.choice(externals))
    for person in persons:
        relate(person, rng.choice(systems))
    for a, b in zip(systems, systems[1:]):
        relate(a, b)
    for system in systems:
        relate(system, rng.choice(externals))
    return elements, relationships


def _quoted(text: str) -> str:
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def model_toml(elements: list[dict], relationships: list[dict]) -> str:
    out = ['workspace_id = "sidecar"\n']
    for e in elements:
        out.append(f"[[elements]]\nid = {_quoted(e['id'])}\nworkspace_id = \"sidecar\"\nkind = {_quoted(e['kind'])}\n"
                   + (f"parent_id = {_quoted(e['parent_id'])}\n" if e["parent_id"] else "")
                   + f"name = {_quoted(e['name'])}\n")
    for r in relationships:
        out.append(f"[[relationships]]\nid = {_quoted(r['id'])}\nworkspace_id = \"sidecar\"\n"
                   f"from_id = {_quoted(r['from_id'])}\nto_id = {_quoted(r['to_id'])}\n"
                   f"description = {_quoted(r['description'])}\n")
    return "\n".join(out)


def write_docs(root: Path, size: int, seed: int = 1) -> Path:
    """A git repository under `root` whose docs directory holds the generated model; returns the docs path."""
    repo = root / "repo"
    docs = repo / "docs"
    docs.mkdir(parents=True)
    subprocess.run(["git", "init", "-q", "-b", "main", str(repo)], check=True)
    (docs / "model.toml").write_text(model_toml(*nested_model(size, seed)), encoding="utf-8")
    return docs
