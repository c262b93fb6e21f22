"""Our all-layers drawing beside the layout peers, on the same dumped models.

For each model NAME it reads DIR/NAME.model.json and our scene DIR/NAME.json
(both written by `nested_report --dump DIR`), lays the model out with each
peer (elkjs, Graphviz dot; see elk_peer.py and dot_peer.py), writes the
peer's scene to DIR/NAME.<peer>.json, measures all of them with
`scene_quality.measure` and prints one table per model.

    python3 bench/peers/compare.py [--dump DIR] [--times FILE] [--timeout S] NAME[:peer,...] ...

NAME:elk lays NAME out with that peer only. --times takes the output of
`nested_report` (several runs may be appended in one file): our seconds are
its processor seconds, the best of three runs. A peer's seconds are those of
its program (node with elkjs, or dot) from start to exit, processor and wall,
one run. A peer that is missing, fails or takes longer than the timeout is
reported in one line and left out.
"""

import argparse
import json
import re
import subprocess
import sys
from pathlib import Path

import dot_peer
import elk_peer
import peer_scene
from peer_scene import scene_quality

PEERS = {peer.NAME: peer for peer in (elk_peer, dot_peer)}

# (title, function of (measures, seconds) giving the cell text)
COLUMNS = (
    ("cpu s", lambda m, t: seconds(t.get("cpu"))),
    ("wall s", lambda m, t: seconds(t.get("wall"))),
    ("crossings", lambda m, t: str(m["crossings_all"])),
    ("bends/edge", lambda m, t: f"{m['bends_mean']:.2f}"),
    ("coincident", lambda m, t: str(m["coincident"])),
    ("foreign hits", lambda m, t: f"{m['leaf_hits']}+{m['frame_hits']}"),
    ("label overlaps", lambda m, t: str(m["label_box"] + m["label_label"] + m["label_port"])),
    ("aspect", lambda m, t: f"{m['aspect']:.2f}"),
    ("area/box", lambda m, t: f"{m['area_per_box'] / 1000:.0f}k"),
    ("outside", lambda m, t: str(m["outside"])),
    ("ends off", lambda m, t: str(m["ends_off_border"])),
)


def seconds(value):
    return "-" if value is None else f"{value:.2f}"


def ratio(ours, theirs):
    """ours / theirs as text, '-' when either is unknown or theirs is 0."""
    if ours is None or not theirs:
        return "-"
    return f"{ours / theirs:.2f}"


def our_seconds(path):
    """(profile-size) -> processor seconds from nested_report's output."""
    result, profile = {}, None
    if not path:
        return result
    with open(path, encoding="utf-8") as f:
        for line in f:
            header = re.search(r"profile (\S+),", line)
            if header:
                profile = header.group(1)
                continue
            fields = line.split()
            if profile and len(fields) >= 5 and fields[0].isdigit():
                result[f"{profile}-{fields[0]}"] = float(fields[4])
    return result


def run_peer(peer, model, name, dump_dir, timeout):
    """(scene, {"cpu", "wall"}) of one peer, or None with a line saying why."""
    try:
        scene, wall, cpu = peer_scene.lay_out(peer, model, timeout)
    except subprocess.TimeoutExpired:
        print(f"{name}: {peer.NAME} skipped (no result within {timeout:g} s)")
        return None
    except subprocess.CalledProcessError as failure:
        last = (failure.stderr or "").strip().splitlines()[-1:] or [f"exit status {failure.returncode}"]
        print(f"{name}: {peer.NAME} skipped (failed: {last[0][:160]})")
        return None
    with open(dump_dir / f"{name}.{peer.NAME}.json", "w", encoding="utf-8") as f:
        json.dump(scene, f)
    return scene, {"cpu": cpu, "wall": wall}


def table(name, rows):
    """rows: (layout, measures, seconds). The ratio columns compare ours with each peer."""
    ours_m, ours_t = rows[0][1], rows[0][2]
    header = ["layout"] + [title for title, _ in COLUMNS] + ["ours/peer cross.", "ours/peer cpu"]
    body = []
    for layout, m, t in rows:
        cells = [layout] + [cell(m, t) for _title, cell in COLUMNS]
        if layout == "ours":
            cells += ["", ""]
        else:
            cells += [ratio(ours_m["crossings_all"], m["crossings_all"]), ratio(ours_t.get("cpu"), t.get("cpu"))]
        body.append(cells)
    widths = [max(len(r[i]) for r in [header] + body) for i in range(len(header))]
    lines = [f"{name} ({ours_m['nodes']} boxes, {ours_m['edges']} edges)"]
    for r in [header] + body:
        lines.append("  ".join([r[0].ljust(widths[0])] + [v.rjust(w) for v, w in zip(r[1:], widths[1:])]))
    return "\n".join(lines)


def compare(name, peers, dump_dir, times, timeout):
    with open(dump_dir / f"{name}.json", encoding="utf-8") as f:
        ours = json.load(f)
    with open(dump_dir / f"{name}.model.json", encoding="utf-8") as f:
        model = peer_scene.Model(json.load(f), ours)
    rows = [("ours", scene_quality.measure(ours), {"cpu": times.get(name)})]
    for peer in peers:
        result = run_peer(peer, model, name, dump_dir, timeout)
        if result:
            rows.append((peer.NAME, scene_quality.measure(result[0]), result[1]))
    print(table(name, rows))
    print()


def parse_target(text):
    """'team-200' or 'team-200:elk,dot' -> (name, peer names or None for all)."""
    name, _, only = text.partition(":")
    return name, [p for p in only.split(",") if p] or None


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dump", default=".", help="directory of the dumped models and scenes")
    parser.add_argument("--times", help="output of nested_report, for our seconds")
    parser.add_argument("--timeout", type=float, default=600.0, help="seconds a peer may take per model")
    parser.add_argument("models", nargs="+", metavar="NAME[:peer,...]")
    args = parser.parse_args(argv)
    available = {}
    for name, peer in PEERS.items():
        reason = peer.missing()
        if reason:
            print(f"peer {name} skipped: {reason}")
        else:
            available[name] = peer
    times = our_seconds(args.times)
    for target in args.models:
        name, only = parse_target(target)
        peers = [peer for peer_name, peer in available.items() if only is None or peer_name in only]
        compare(name, peers, Path(args.dump), times, args.timeout)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
