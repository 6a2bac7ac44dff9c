"""Helpers for tests of waits and of calls that let other Python threads run,
written so that none depends on the machine's speed or load.

A Ticker is a Python thread that ticks every 10 ms and keeps the moment of
each tick. A call that holds the interpreter lock lets no tick in while it
runs, but for one at each end (a tick due just before it began, or taken the
moment it returned); a call that lets the lock go lets the ticker tick
throughout. So a test counts the ticks between the call's start and end,
and asks for more than those two.

A wait that times out names the whole seconds that its own clock counted,
which a busy machine may make larger than the timeout, never smaller; and it
polls once, then once after each pause, so a timeout kept to whole seconds
shows in the number of polls, whatever the load."""

import random
import re
import threading
import time

import TavironLib as tl

# More ticks than a call holding the interpreter lock lets in.
TICKS_OF_A_CALL_THAT_LETS_GO = 3


class Ticker:
    def __enter__(self):
        self._ticks = [time.monotonic()]
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._tick, daemon=True)
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._stop.set()
        self._thread.join()
        self._ticks.append(time.monotonic())

    def _tick(self):
        while not self._stop.wait(0.01):
            self._ticks.append(time.monotonic())

    def ticks_between(self, start, end):
        """How many ticks fell strictly between two moments of
        time.monotonic(), once the ticker has stopped."""
        return sum(1 for tick in self._ticks[1:-1] if start < tick < end)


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
