"""Helpers for tests of waits and of calls that let other Python threads run,
written so that none depends on the machine's speed or load.

Whether a call lets the interpreter lock go shows in the order of events,
never in how many times another thread got in during some stretch of time: a
busy machine may give that thread no processor for a second. Within
lock_kept_until_blocking, a thread holding the lock keeps it until it blocks
(the switch interval, after which a thread waiting for the lock makes the
holder let it go, outlasts any test); so another Python thread runs only
while the main thread blocks. A Watcher is such a thread: when it finds the
main thread inside a call, that call let the lock go.

A wait that times out names the whole seconds that its own clock counted,
which a busy machine may make larger than the timeout, never smaller; and it
polls once, then once after each pause, so a timeout kept to whole seconds
shows in the number of polls, whatever the load."""

import contextlib
import random
import re
import sys
import threading

import TavironLib as tl


@contextlib.contextmanager
def lock_kept_until_blocking():
    """Within it, a thread that holds the interpreter lock lets it go only
    where it blocks: in a call that lets it go, a sleep, a wait, input or
    output."""
    interval = sys.getswitchinterval()
    sys.setswitchinterval(3600.0)
    try:
        yield
    finally:
        sys.setswitchinterval(interval)


class Watcher:
    """A Python thread that looks, every millisecond, whether the main thread
    is inside a call (`inside`, set by during() or by the test itself), and
    runs `action` the first time it finds it so. While it watches, the lock
    is kept until blocking: the watcher can look only while the main thread
    blocks, so `seen_inside` shows that the call let the lock go."""

    def __init__(self, action=None):
        self._action = action
        self.inside = False
        self.seen_inside = False

    def __enter__(self):
        self._kept = lock_kept_until_blocking()
        self._kept.__enter__()
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._watch, daemon=True)
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._stop.set()
        self._thread.join()
        self._kept.__exit__(*exc)

    def _watch(self):
        while not self._stop.wait(0.001):
            if self.inside and not self.seen_inside:
                self.seen_inside = True
                if self._action:
                    self._action()

    @contextlib.contextmanager
    def during(self):
        """Marks the main thread inside the call made in the with block
        (setting the mark and making the call, it blocks nowhere)."""
        self.inside = True
        try:
            yield
        finally:
            self.inside = False


def seconds_named(message, job_id):
    """The whole seconds that a wait's timeout message names."""
    match = re.fullmatch(r"Timeout while waiting for job: (.*) (\d+) seconds passed\n", message)
    assert match and match.group(1) == job_id, message
    return int(match.group(2))


def most_polls(timeout, pause):
    """The most polls (calls of the callback) that a wait of `timeout`
    seconds makes: one, one after each pause (a millisecond for a pause of 0
    or less), and at most two once the timeout's moment has come."""
    return max(timeout, 0) / (pause if pause > 0 else 0.001) + 3


def heavy_circuit(qubits=22, layers=24):
    """A circuit whose one simulation takes about a second: layers of random
    rotations and alternating CX bricks, every qubit measured at the end."""
    qc = tl.QuantumCircuit(qubits, qubits)
    angles = random.Random(1)
    for layer in range(layers):
        for q in range(qubits):
            qc.ry(angles.uniform(0, 3), q)
        for q in range(layer % 2, qubits - 1, 2):
            qc.cx(q, q + 1)
    for q in range(qubits):
        qc.measure(q, q)
    return qc
