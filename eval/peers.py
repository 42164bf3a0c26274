"""Reads pictures with a peer reader (zxing-cpp or ZBar) in a small pool of child
processes. A child that dies (zxing-cpp 1.4 aborts on some pages) or hangs costs its
picture only: the picture counts as read with nothing found and as an abort, and a new
child takes over the rest.
"""

import json
import queue
import subprocess
import sys
import threading
import time
from dataclasses import dataclass, field
from pathlib import Path

WORKER = Path(__file__).with_name("peer_worker.py")


@dataclass
class PeerPage:
    codes: list[dict] = field(default_factory=list)
    ms: float | None = None  # CPU time of the read call in the child
    aborted: bool = False
    error: str | None = None


class Child:
    """One worker process, started again after it dies."""

    def __init__(self, reader: str, family: str):
        self.reader = reader
        self.family = family
        self.process: subprocess.Popen | None = None

    def _start(self) -> subprocess.Popen:
        if self.process is None or self.process.poll() is not None:
            self.process = subprocess.Popen(
                [sys.executable, str(WORKER), self.reader, self.family], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                stderr=subprocess.DEVNULL, text=True, encoding="utf-8")
        return self.process

    def read(self, path: str, timeout: float) -> PeerPage:
        process = self._start()
        watchdog = threading.Timer(timeout, process.kill)
        watchdog.start()
        try:
            process.stdin.write(path + "\n")
            process.stdin.flush()
            line = process.stdout.readline()
        except BrokenPipeError:
            line = ""
        finally:
            watchdog.cancel()
        if not line:
            process.kill()
            process.wait()
            return PeerPage(aborted=True, error=f"child ended ({process.returncode})")
        answer = json.loads(line)
        return PeerPage(answer["codes"], answer["ms"], False, answer["error"])

    def close(self) -> None:
        if self.process is not None and self.process.poll() is None:
            self.process.stdin.close()
            self.process.wait()


def read_all(reader: str, paths: list[str], jobs: int = 2, timeout: float = 120.0,
             family: str = "narrow-wide") -> tuple[dict, float]:
    """Every picture's PeerPage by path, and the wall time of the whole batch; family: the
    formats read, narrow-wide (Interleaved 2 of 5 and Code 39), code128 or code93-codabar."""
    work: queue.Queue = queue.Queue()
    for path in paths:
        work.put(path)
    results: dict[str, PeerPage] = {}

    def drain() -> None:
        child = Child(reader, family)
        try:
            while True:
                try:
                    path = work.get_nowait()
                except queue.Empty:
                    return
                results[path] = child.read(path, timeout)
        finally:
            child.close()

    started = time.monotonic()
    threads = [threading.Thread(target=drain) for _ in range(max(1, jobs))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return results, time.monotonic() - started
