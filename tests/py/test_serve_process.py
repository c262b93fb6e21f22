"""The serve command as a real process: it follows the repository while it
runs, keeps clients waiting in its listen queue instead of dropping them, and
closes connections that stay silent.

All traffic goes to 127.0.0.1; every wait has a generous bound.
"""

import json
import socket
import subprocess
import sys
import time
import urllib.error
import urllib.request
from contextlib import ExitStack, contextmanager
from pathlib import Path

import pytest

from borvane_c4.web import MAX_CONNECTIONS
from server_process import child_env, read_address

DECISION = {"id": "adr-1", "title": "Use Go", "status": "proposed", "decided_at": "2026-05-01",
            "context": "c", "decision": "d", "consequences": "q"}

# A second process that records a decision in the docs directory while the server runs, as an agent does.
WRITER = """
import json, sys
from borvane_c4 import _native
_native.init(sys.argv[1])
_native.bind_docs(sys.argv[2])
_native.upsert_adr(sys.argv[3], True)
"""


@pytest.fixture
def docs(bound, repo):
    """A docs directory with one system and one decision, written by this process."""
    bound.upsert_element("shop", "software_system", "Shop", None, None, None, None, None)
    bound.upsert_adr(json.dumps(DECISION), True)
    return repo / "docs"


@contextmanager
def serving(docs: Path, *options: str):
    """The serve command on a free port; yields (process, host, port)."""
    proc = subprocess.Popen(
        [sys.executable, "-m", "borvane_c4", "serve", "--docs", str(docs), "--port", "0", "--quiet", *options],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=child_env())
    try:
        address = read_address(proc)
        host, port = address.removeprefix("http://").rstrip("/").rsplit(":", 1)
        yield proc, host, int(port)
    finally:
        proc.terminate()
        try:
            proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait(timeout=20)


def status(host: str, port: int, path: str) -> int:
    try:
        with urllib.request.urlopen(f"http://{host}:{port}{path}", timeout=30) as reply:
            return reply.status
    except urllib.error.HTTPError as error:
        return error.code


def read_to_end(conn: socket.socket) -> bytes:
    answer = b""
    while chunk := conn.recv(65536):
        answer += chunk
    return answer


def server_threads(proc: subprocess.Popen) -> int:
    """The number of threads the server process runs, as the kernel reports it."""
    for line in Path(f"/proc/{proc.pid}/status").read_text().splitlines():
        if line.startswith("Threads:"):
            return int(line.split()[1])
    raise AssertionError("no thread count in /proc")


def test_a_decision_written_by_another_process_is_served_within_two_seconds(docs, tmp_path):
    with serving(docs) as (_proc, host, port):
        assert status(host, port, "/adrs/adr-new") == 404
        decision = json.dumps({**DECISION, "id": "adr-new", "title": "Written while serving"})
        subprocess.run([sys.executable, "-c", WRITER, str(tmp_path / "writer-data"), str(docs), decision],
                       env=child_env(), check=True, timeout=120)
        deadline = time.monotonic() + 2
        while status(host, port, "/adrs/adr-new") != 200:
            assert time.monotonic() < deadline, "the new decision was not served within two seconds"
            time.sleep(0.05)
        with urllib.request.urlopen(f"http://{host}:{port}/adrs", timeout=30) as reply:
            assert "Written while serving" in reply.read().decode()


def test_clients_wait_in_the_listen_queue_while_every_handler_is_busy(docs):
    waiting = 128
    with serving(docs, "--idle-timeout", "120") as (_proc, host, port), ExitStack() as stack:
        # Connections that send nothing hold every handler thread (and one more waits for a slot).
        silent = [stack.enter_context(socket.create_connection((host, port), timeout=10))
                  for _ in range(MAX_CONNECTIONS + 1)]
        # Nobody accepts these now: they can only connect when the kernel queues them.
        clients = []
        for _ in range(waiting):
            conn = stack.enter_context(socket.create_connection((host, port), timeout=5))
            conn.sendall(b"GET /adrs HTTP/1.0\r\nHost: x\r\n\r\n")
            clients.append(conn)
        for conn in silent:
            conn.close()  # the handlers see the end of input and finish
        for conn in clients:
            conn.settimeout(60)
            assert read_to_end(conn).startswith(b"HTTP/1.0 200 OK\r\n")


def test_silent_connections_are_closed_and_hold_no_more_threads_than_the_cap(docs):
    half_sent = 3 * MAX_CONNECTIONS
    with serving(docs, "--idle-timeout", "1") as (proc, host, port), ExitStack() as stack:
        conns = [stack.enter_context(socket.create_connection((host, port), timeout=10)) for _ in range(half_sent)]
        for n, conn in enumerate(conns):
            conn.sendall(b"GET / HTTP/1.1\r\n" if n % 2 else b"")  # a bare request line, or nothing at all
        seen = []
        for _ in range(20):
            seen.append(server_threads(proc))
            time.sleep(0.02)
        # Beside the handlers: the main thread and the module's write worker.
        assert max(seen) <= MAX_CONNECTIONS + 2
        for conn in conns:
            conn.settimeout(30)
            assert read_to_end(conn) == b""  # closed by the server, with nothing to answer
        assert status(host, port, "/adrs/adr-1") == 200
