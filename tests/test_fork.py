"""A process that has backends, running and queued jobs and threads waiting
inside the module forks: the child and the parent both keep working and end
cleanly, and no job runs in both. Each program runs in a child interpreter
with a timeout (tests/fork_programs.py), and a test that runs a program many
times fails at the first run that fails, naming the program."""

import sys
import textwrap

import pytest

from fork_programs import (BASICS, BEFORE_OPENING_LINES, BEFORE_OPENING_PROGRAM, CHILD_CASES,
                           FIRST_OPENING_LINES, FIRST_OPENING_POOL_LINES,
                           FIRST_OPENING_POOL_PROGRAM, FIRST_OPENING_PROGRAM, FORK_PROGRAM,
                           LIBRARY_CALL_LINES, LIBRARY_CALL_PROGRAM, LOCK_HOLDER_LINES,
                           LOCK_HOLDER_PROGRAM, POOL_LINES, POOL_PROGRAM, fork_lines)
from hang_guard import hang_guard, run_child, run_children

RUNS = 4
# A guard against a hang: far longer than a program takes on a busy machine (the forks beside
# threads busy in the library, the longest, took 137 s on six processors kept busy five times over).
# The programs bound each of their own waits far below it, and end naming what they waited for.
HANG_GUARD_SECONDS = 1800


def run_programs(what, program, lines, runs, workers, argument=""):
    """`runs` runs of `program`, `workers` at a time, each printing `lines`; the test fails at the
    first that does not, naming `what`."""
    run_children([[sys.executable, "-c", program, argument]] * runs, what, HANG_GUARD_SECONDS,
                 lines, workers)


@pytest.mark.parametrize("case", sorted(CHILD_CASES))
def test_child_and_parent_both_work_after_a_fork(case):
    run_programs(f"FORK_PROGRAM {case}", FORK_PROGRAM, fork_lines(case), RUNS, RUNS, case)


def test_multiprocessing_children_forked_from_a_process_with_backends():
    run_programs("POOL_PROGRAM", POOL_PROGRAM, POOL_LINES, 2, 1)


# Forks while the backend's worker may be making the process's shot threads
# (its first job that runs shot by shot); the child forks again and runs a
# job of its own on them. A child that copied the pool half made, or its
# lock held, would hang.
POOL_CREATION_PROGRAM = BASICS + textwrap.dedent("""
    qc = tl.QuantumCircuit(4, 4)
    qc.h(0)
    qc.reset(0)  # run shot by shot, on the shot threads
    qc.measure(0, 0)
    job = tl.BackendV2().run(qc, shots=200)
    pid = os.fork()
    if pid == 0:
        grandchild = os.fork()
        if grandchild == 0:
            os._exit(0)
        child_status(grandchild, 120, "the grandchild")
        mine = tl.BackendV2().run(qc, shots=200)
        os._exit(0 if final(mine) == tl.DONE else 1)
    status = child_status(pid, 120, "the child")
    print(status, final(job))
""")


def test_fork_while_the_shot_threads_are_being_made():
    run_programs("POOL_CREATION_PROGRAM", POOL_CREATION_PROGRAM, ["0 JobStatus.DONE"], 160, 8)


# Sixteen threads run circuits whose splits take the linear algebra library
# (a 16-qubit brickwork of random one-qubit gates: bonds far past the small
# decompositions), while the main thread forks again and again; each child
# runs the circuit synchronously and queued. A child forked while another
# thread is inside the library would inherit the library's lock of its
# buffer table held, and hang at its first decomposition. Run with the
# threads, the forks and a child's guard against a hang in seconds (60 for a
# release build); prints the forks, the children that hung (killed after the
# guard; each shows where its threads wait 10 s before) or failed, and the
# longest time a fork took (it waits for the calls inside the library to
# leave).
BUSY_LIBRARY_PROGRAM = """
import faulthandler, os, random, sys, threading, time, traceback, warnings
import TavironLib as tl
warnings.filterwarnings("ignore", "This process .* is multi-threaded", DeprecationWarning)
threads, forks, guard = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
pick = random.Random(1)
qc = tl.QuantumCircuit(16, 16)
for layer in range(16):
    for q in range(16):
        qc.u(pick.uniform(0, 3), pick.uniform(0, 3), pick.uniform(0, 3), q)
    for q in range(layer % 2, 15, 2):
        qc.cx(q, q + 1)
for q in range(16):
    qc.measure(q, q)
stop = threading.Event()

def busy():
    backend = tl.BackendV2()
    while not stop.is_set():
        backend.run(qc, shots=1, mode="sync", quiet=True).result()

for _ in range(threads):
    threading.Thread(target=busy, daemon=True).start()
time.sleep(0.5)
hung = failed = 0
longest = 0.0
for _ in range(forks):
    time.sleep(pick.uniform(0, 0.05))
    started = time.monotonic()
    pid = os.fork()
    if pid == 0:
        faulthandler.dump_traceback_later(guard - 10, exit=True)  # a child that hangs shows where
        try:
            backend = tl.BackendV2()
            counts = backend.run(qc, shots=4, mode="sync", quiet=True).result().get_counts()
            job = backend.run(qc, shots=4, quiet=True)
            job.wait_for_final_state(guard, 0.001, lambda *args: None)
            queued = job.result().get_counts()
            os._exit(0 if sum(counts.values()) == sum(queued.values()) == 4 else 1)
        except BaseException:
            traceback.print_exc()  # into the test's report
            sys.stderr.flush()
            os._exit(2)
    longest = max(longest, time.monotonic() - started)
    deadline = time.monotonic() + guard
    while True:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            failed += os.waitstatus_to_exitcode(status) != 0
            break
        if time.monotonic() > deadline:
            os.kill(pid, 9)
            os.waitpid(pid, 0)
            hung += 1
            break
        time.sleep(0.002)
stop.set()
print(forks, hung, failed, longest)
"""


def test_forks_beside_threads_busy_in_the_linear_algebra_library():
    """Every child ends with its counts, none hangs, and no fork waits longer than the calls
    inside the library take to leave (far below the bound, which only catches a stuck fork)."""
    done = run_child([sys.executable, "-c", BUSY_LIBRARY_PROGRAM, "16", "60", str(hang_guard(60))],
                     "a program that forks beside threads in the library", HANG_GUARD_SECONDS)
    assert done.returncode == 0, done.stderr[-3000:]
    forks, hung, failed, longest = done.stdout.split()
    assert (int(forks), int(hung), int(failed)) == (60, 0, 0), done.stdout + done.stderr[-3000:]
    assert float(longest) < hang_guard(10), done.stdout


@pytest.mark.parametrize("what, program, lines, runs", [
    ("FIRST_OPENING_PROGRAM", FIRST_OPENING_PROGRAM, FIRST_OPENING_LINES, 48),
    ("FIRST_OPENING_POOL_PROGRAM", FIRST_OPENING_POOL_PROGRAM, FIRST_OPENING_POOL_LINES, 40),
], ids=["os.fork", "multiprocessing pool"])
def test_forks_while_another_thread_opens_the_linear_algebra_library(what, program, lines, runs):
    """Fresh processes fork while a thread makes the process's first large decomposition, which
    opens the linear algebra library; every child runs its own circuits to their counts, though
    the thread that opens the library is not in it."""
    run_programs(what, program, lines, runs, 8)


def test_a_fork_before_the_first_opening_leaves_the_library_to_child_and_parent():
    """A process forks before anything has opened the linear algebra library; the child and then
    the parent decompose through it: the fork's hold on the library ended in both."""
    run_programs("BEFORE_OPENING_PROGRAM", BEFORE_OPENING_PROGRAM, BEFORE_OPENING_LINES, 2, 2)


def test_forks_while_a_thread_holding_the_interpreter_lock_calls_the_linear_algebra_library():
    """A fork waits for the calls inside the library with the interpreter lock let go; a thread that
    takes the lock meanwhile and calls the library (a readout that restores the qubit order) goes
    on, and the fork after it: neither waits for the other."""
    run_programs("LOCK_HOLDER_PROGRAM", LOCK_HOLDER_PROGRAM, LOCK_HOLDER_LINES, 3, 1)


def test_a_fork_lets_the_interpreter_lock_go_while_it_waits_for_a_call_into_the_library():
    """Another Python thread runs while a fork waits for a call inside the linear algebra library
    to leave."""
    run_programs("LIBRARY_CALL_PROGRAM", LIBRARY_CALL_PROGRAM, LIBRARY_CALL_LINES, 1, 1)


# The main thread forks again and again while four backends' workers print, each line through a
# thread state that the worker makes for it and deletes after; each child ends at once. A child
# forked while a worker was adding its thread state to the interpreter's list would wait for the
# list's lock for good (CPython 3.9 and 3.11 renew that lock only after the child has walked the
# list). Run with the forks, a child's bound and the program's in seconds; names the first child
# that did not end within its bound (killed), or prints the forks. A program still forking after
# its bound shows where its threads wait and ends.
PRINTING_WORKERS_PROGRAM = """
import faulthandler, os, sys, time, warnings
import TavironLib as tl
warnings.filterwarnings("ignore", "This process .* is multi-threaded", DeprecationWarning)
forks, guard = int(sys.argv[1]), float(sys.argv[2])
faulthandler.dump_traceback_later(float(sys.argv[3]), exit=True)

class Discard:
    def write(self, text):
        return len(text)

    def flush(self):
        pass

checks, sys.stdout = sys.stdout, Discard()
qc = tl.QuantumCircuit(1, 1)
qc.x(0)
qc.measure(0, 0)
backends = [tl.BackendV2() for _ in range(4)]
jobs = [backend.run(qc, shots=20000, quiet=False) for backend in backends]
for fork in range(1, forks + 1):
    for i, job in enumerate(jobs):
        if job.in_final_state():  # each worker prints all along
            jobs[i] = backends[i].run(qc, shots=20000, quiet=False)
    pid = os.fork()
    if pid == 0:
        os._exit(0)
    deadline = time.monotonic() + guard
    while os.waitpid(pid, os.WNOHANG)[0] == 0:
        if time.monotonic() > deadline:
            os.kill(pid, 9)
            os.waitpid(pid, 0)
            print("child", fork, "of", forks, "had not ended after", guard, "s", file=checks)
            os._exit(1)
        time.sleep(0.0005)
print("forks", forks, file=checks)
os._exit(0)  # the printing jobs are not waited for
"""


def test_forks_beside_workers_that_print():
    """5000 forks, 16 s on an idle machine (25 s on a busy one); on CPython 3.11, before the
    workers made their thread states under a guard that forks wait for, about one fork in 500
    left a child that never started."""
    done = run_child([sys.executable, "-c", PRINTING_WORKERS_PROGRAM, "5000", str(hang_guard(10)),
                      str(hang_guard(240))],
                     "a program that forks beside printing workers", 300)
    assert (done.returncode, done.stdout, done.stderr) == (0, "forks 5000\n", "")
