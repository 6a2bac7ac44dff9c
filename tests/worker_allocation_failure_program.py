"""Makes each allocation of a backend's worker thread fail in turn, from the first progress line of
a job that prints (run(..., quiet=False)) on: the rest of its printing, shots, result and status,
the release of its task and, on the road "release", of the last hold on the job, with it the
callback that wait_for_final_state stored and what the callback holds (another backend among
it). Allocation n fails alone, or with all or every third of those after it (ARMING). Every trial
must end with the job DONE (its counts and lines those of a run without a failure) or ERROR (its
readouts saying why), the callback released, and the backend running its next job; never with
the end of the process or a hang. Run by test_out_of_memory_calls.py in a child interpreter with
allocation_failure.so preloaded, which counts the allocations of the thread that armed it (the
worker, in a line that it prints) and tells any thread whether the armed one came; with
PYTHONMALLOC=malloc, Python's own allocations are among them. Arguments: the build's slowdown,
then the roads. Prints a line before each trial (the road, the arming and n), so that a process
that ends names where, and a last line of JSON: per road and arming, the trials and how many
ended in ERROR."""

import json
import re
import sys
import threading
import time
import weakref

import TavironLib as tl
from allocation_failure_hooks import shim

# How memory runs out on the worker at its allocation n: which of the allocations after it fail
# too, until the main thread disarms (every `then`-th; 0: none). Every one of them, as when memory
# stays short; every third one, as when a few small allocations still find room, so that a
# failure meets another in the steps that handle it (the text of a Python error, the reason of a
# failed job).
ARMING = {"one": 0, "all after": 1, "every third after": 3}

SHOTS = 3
# A trial that has not ended by this allocation is a failure of the test.
LIMIT = 20000
# Why a job that met the failure ended in ERROR: the simulation's memory, a print that failed
# with Python's MemoryError, or memory that ran out for the reason's text too.
REASON = re.compile(r"The job failed: (The simulation of 2 qubits ran out of memory, set by .+|"
                    r"MemoryError\b.*|memory ran out\.)", re.DOTALL)


def bell():
    """A Bell pair measured, then entangled again: each shot starts from a state whose blocks the
    shot before reshaped."""
    qc = tl.QuantumCircuit(2, 2)
    qc.h(0)
    qc.cx(0, 1)
    qc.measure(0, 0)
    qc.measure(1, 1)
    qc.h(0)
    qc.cx(0, 1)
    return qc


class Stop(Exception):
    """A bound of the test passed: what it waited for."""


def wait_until(done, seconds, what):
    deadline = time.monotonic() + seconds * SLOWDOWN
    while not done():
        if time.monotonic() > deadline:
            raise Stop(f"waited {seconds * SLOWDOWN} s for {what}")
        time.sleep(0.0005)


class ArmingOutput:
    """sys.stdout for a trial's job. At its first line, which the worker prints, it waits until
    the main thread has set the trial up, then arms the failure of the worker's allocation n from
    then on (and of every `then`-th after it); it keeps the lines written."""

    def __init__(self, n, then=0):
        self.n = n
        self.then = then
        self.ready = threading.Event()
        self.waited_too_long = False
        self.lines = []

    def write(self, text):
        if self.n:
            n, self.n = self.n, 0
            self.waited_too_long = not self.ready.wait(60 * SLOWDOWN)
            shim.fail_allocations(n, self.then)
        self.lines.append(text)
        return len(text)

    def flush(self):
        pass


class Held:
    """What the callback holds: found released through a weak reference."""


def trial(backend, road, arming, n, expected_lines):
    """One trial; returns whether the armed allocation came and the job's status, or raises
    AssertionError (or Stop) naming what went wrong."""
    output = ArmingOutput(n, ARMING[arming])
    sys.stdout = output  # as long as the worker may print, which looks it up for each line
    try:
        return armed_trial(backend, road, output, expected_lines)
    finally:
        sys.stdout = REAL_STDOUT


def armed_trial(backend, road, output, expected_lines):
    job = backend.run(BELL, shots=SHOTS, quiet=False)
    # Queued behind the job: final once the worker is done with the job and its task.
    after = backend.run(SMALL, shots=1, quiet=True)
    held = Held()
    released = weakref.ref(held)
    # On the road "release", another backend goes with the callback: its worker stops and is
    # joined on the trial's worker.
    callback = (lambda *args, held=(held, tl.BackendV2() if road == "release" else None): None)
    del held
    try:
        job.wait_for_final_state(-1, 0, callback)  # stores the callback; times out at once
    except RuntimeError:
        pass
    del callback
    result = job.result()
    if road == "release":
        del job  # the worker lets the last hold on the job go, and the callback with it
    output.ready.set()
    wait_until(after.in_final_state, 60, "the job queued behind the trial's")
    came = bool(shim.allocation_failed())
    shim.fail_allocations(0, 0)
    if output.waited_too_long:
        raise Stop("the worker waited too long for the main thread to set the trial up")
    if road != "release":
        assert str(job.status()) in ("JobStatus.DONE", "JobStatus.ERROR"), job.status()
        assert (str(job.status()) == "JobStatus.DONE") == result.success, job.status()
        del job
    # A drop handed to the interpreter's pending calls runs on this thread, between bytecodes.
    wait_until(lambda: released() is None, 60, "the callback's release")
    if result.success:
        status = "DONE"
        counts = result.get_counts()
        assert sorted(counts) in (["00", "11"], ["00"], ["11"]) and sum(counts.values()) == SHOTS, \
            counts
        assert output.lines == expected_lines, output.lines
    else:
        status = "ERROR"
        try:
            result.get_statevector()
            raise AssertionError("an ERROR's readouts gave a state")
        except RuntimeError as error:
            assert REASON.fullmatch(str(error)), str(error)
    check = backend.run(BELL, shots=20, quiet=True)
    wait_until(check.in_final_state, 60, "the backend's next job")
    counts = check.result().get_counts()
    assert sorted(counts) == ["00", "11"] and sum(counts.values()) == 20, counts
    return came, status


def expected_lines(backend):
    output = ArmingOutput(0)
    sys.stdout = output
    try:
        job = backend.run(BELL, shots=SHOTS, quiet=False)
        wait_until(job.in_final_state, 60, "a job without a failure")
    finally:
        sys.stdout = REAL_STDOUT
    return output.lines


def sweep(road, arming):
    """Fails allocation 1, 2, ... of the worker (and those after it that `arming` names) until
    the armed one no longer comes. Returns the trials and how many ended in ERROR."""
    backend = tl.BackendV2()
    lines = expected_lines(backend)
    errors = 0
    for n in range(1, LIMIT + 1):
        print(road, arming, n, flush=True)  # names the trial of a process that ends
        try:
            came, status = trial(backend, road, arming, n, lines)
        except (AssertionError, Stop) as error:
            raise AssertionError(f"{road}, worker allocation {n} ({arming}): {error}") from None
        errors += status == "ERROR"
        if not came:
            return {"trials": n, "errors": errors}
    raise AssertionError(f"{road} ({arming}): still allocating at allocation {LIMIT}")


SLOWDOWN = int(sys.argv[1])
REAL_STDOUT = sys.stdout
BELL = bell()
SMALL = tl.QuantumCircuit(1, 1)
SMALL.measure(0, 0)

if __name__ == "__main__":
    print(json.dumps({f"{road}, {arming}": sweep(road, arming)
                      for road in sys.argv[2:] for arming in ARMING}))
