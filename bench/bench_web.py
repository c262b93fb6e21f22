"""Load benchmark of `python -m borvane_c4 serve` on the example bookshop.

Writes the example workspace into a fresh git repository, starts the serve
command on 127.0.0.1 and drives it with 1, 8 and 50 concurrent clients. Each
client opens a connection per request (the server answers one request per
connection), sends a GET for the next page of a fixed mix and reads the whole
answer. Prints requests per second, median, p99 and slowest latency and the
number of failed requests per level.

Traffic stays on the loopback interface and every level is bounded: new
requests stop after SECONDS_PER_LEVEL or MAX_REQUESTS, whichever comes first.
"""

from __future__ import annotations

import importlib.util
import os
import re
import select
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
CLIENT_LEVELS = (1, 8, 50)
SECONDS_PER_LEVEL = 5.0
MAX_REQUESTS = 20000
REQUEST_TIMEOUT = 60.0
# The pages a visitor of the example opens: the diagram views, the lists and one page of each kind.
PAGES = (
    "/?layer=context",
    "/?layer=container&parent=bookshop",
    "/adrs",
    "/adrs/adr-0001",
    "/flows",
    "/flows/checkout",
)


def write_example(repo: Path, data_dir: Path) -> None:
    """The example workspace, written through the module as `make demo` does."""
    found = importlib.util.spec_from_file_location("borvane_demo", ROOT / "examples" / "demo.py")
    demo = importlib.util.module_from_spec(found)
    found.loader.exec_module(demo)
    repo.mkdir()
    demo.git(repo, "init", "-q", "-b", "main")
    demo.load_example(repo, data_dir)


def start_server(docs: Path) -> tuple[subprocess.Popen, int]:
    """The serve command on a free loopback port; returns the process and the port."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("BORVANE_C4_")}
    env["PYTHONPATH"] = str(ROOT / "python")
    proc = subprocess.Popen(
        [sys.executable, "-m", "borvane_c4", "serve", "--docs", str(docs), "--host", "127.0.0.1",
         "--port", "0", "--quiet"],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
    deadline, seen = time.monotonic() + 60, b""
    while time.monotonic() < deadline:
        ready, _, _ = select.select([proc.stdout], [], [], 0.5)
        if ready:
            chunk = os.read(proc.stdout.fileno(), 4096)
            if not chunk:
                break
            seen += chunk
            found = re.search(rb"serving on http://127\.0\.0\.1:(\d+)/", seen)
            if found:
                return proc, int(found.group(1))
    proc.kill()
    raise SystemExit("the server printed no address: " + seen.decode(errors="replace"))


def fetch(port: int, path: str) -> bool:
    """One request on a fresh connection; True when the answer is a complete 200."""
    with socket.create_connection(("127.0.0.1", port), timeout=REQUEST_TIMEOUT) as conn:
        conn.sendall(f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n".encode())
        answer = bytearray()
        while chunk := conn.recv(65536):
            answer += chunk
    return answer.startswith(b"HTTP/1.0 200 ") or answer.startswith(b"HTTP/1.1 200 ")


class Level:
    """One run at a fixed number of clients: shared request budget and the results."""

    def __init__(self, port: int, clients: int) -> None:
        self.port = port
        self.clients = clients
        self.lock = threading.Lock()
        self.issued = 0
        self.latencies: list[float] = []
        self.failures = 0
        self.stop_at = 0.0

    def next_page(self) -> str | None:
        """The page of the next request, or None once the budget is spent."""
        with self.lock:
            if self.issued >= MAX_REQUESTS or time.monotonic() >= self.stop_at:
                return None
            self.issued += 1
            return PAGES[self.issued % len(PAGES)]

    def client(self) -> None:
        while (path := self.next_page()) is not None:
            started = time.perf_counter()
            try:
                ok = fetch(self.port, path)
            except OSError:
                ok = False
            elapsed = time.perf_counter() - started
            with self.lock:
                self.latencies.append(elapsed)
                self.failures += 0 if ok else 1

    def run(self) -> float:
        """Runs the clients to the end of the budget; returns the wall time."""
        threads = [threading.Thread(target=self.client, daemon=True) for _ in range(self.clients)]
        started = time.monotonic()
        self.stop_at = started + SECONDS_PER_LEVEL
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        return time.monotonic() - started


def percentile(values: list[float], share: float) -> float:
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def main() -> int:
    with tempfile.TemporaryDirectory(prefix="borvane-c4-bench-web-") as tmp:
        repo = Path(tmp) / "repo"
        write_example(repo, Path(tmp) / "data")
        proc, port = start_server(repo / "docs")
        try:
            for path in PAGES:  # every page answers before anything is timed
                if not fetch(port, path):
                    raise SystemExit(f"{path} does not answer 200")
            print(f"serve on the example bookshop, pages: {', '.join(PAGES)}")
            print(f"{'clients':>7}  {'requests':>8}  {'req/s':>8}  {'p50 ms':>8}  {'p99 ms':>9}  {'max ms':>9}  {'failed':>6}")
            for clients in CLIENT_LEVELS:
                level = Level(port, clients)
                wall = level.run()
                lat = level.latencies
                print(f"{clients:7d}  {len(lat):8d}  {len(lat) / wall:8.0f}  {statistics.median(lat) * 1000:8.1f}  "
                      f"{percentile(lat, 0.99) * 1000:9.1f}  {max(lat) * 1000:9.1f}  {level.failures:6d}", flush=True)
        finally:
            proc.terminate()
            try:
                proc.wait(timeout=20)
            except subprocess.TimeoutExpired:
                proc.kill()
    return 0


if __name__ == "__main__":
    sys.exit(main())
