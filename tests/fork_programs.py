"""Programs that fork after backends exist, for tests/test_fork.py and the
stress run. Each is run as `python -c PROGRAM CASE`; each process prints one
line per check it passed ("parent ..." and "child ..."), and the parent
ends with "parent done" after the child has ended with status 0.

FORK_PROGRAM forks with os.fork while a job runs on the backend's worker
and another waits in its queue, and while a daemon thread waits inside the
module. CASE picks what the child does: "thread" (starts and joins a
Python thread), "own" (makes a backend of its own and runs a job on it),
"inherited" (runs a job on the backend it inherited), "drop" (drops the
inherited backend and its jobs), "threads-wait" (waits in daemon threads
for an inherited job that never ends, then exits), "nested" (forks again;
the grandchild and the child each run a job on the inherited backend). The parent then checks
that its own jobs ran, each once, and runs one more.

POOL_PROGRAM runs the same checks through multiprocessing with the fork
start method: each child makes a backend, runs a job on it and on the
inherited one, and drops the inherited one.

fork_lines(CASE) and POOL_LINES are what the programs print when all goes
well.

FIRST_OPENING_PROGRAM and FIRST_OPENING_POOL_PROGRAM fork while another
thread makes the process's first large decomposition, which opens the
linear algebra library: the first forks once, from the main thread, as soon
as the library shows in the process's mappings; the second queues a job
while a multiprocessing pool (fork start method) forks a worker for each of
its tasks. Each child runs circuits of its own; the programs print
FIRST_OPENING_LINES and FIRST_OPENING_POOL_LINES when all goes well.

LOCK_HOLDER_PROGRAM forks while a thread that holds the interpreter lock
calls the library (readouts), and prints LOCK_HOLDER_LINES when it ends."""

import os
import textwrap

from hang_guard import SLOWDOWN


def program_text(text):
    """`text` dedented, with the tests' folder in place of TESTS and the build's slowdown in place
    of SLOWDOWN."""
    folder = repr(os.path.dirname(os.path.abspath(__file__)))
    return textwrap.dedent(text).replace("TESTS", folder).replace("SLOWDOWN", str(SLOWDOWN))


COMMON = program_text("""
    import os, sys, threading, time, warnings
    import TavironLib as tl
    # Forking with threads running is what these programs test (Python 3.12
    # and later warn about it).
    warnings.filterwarnings("ignore", "This process .* is multi-threaded", DeprecationWarning)
    sys.path.insert(0, TESTS)
    from circuit_reference import bell_circuit as bell

    # The bounds against a hang below are set for a release build; a slower build raises them.
    slowdown = SLOWDOWN

    # Takes the module's printed lines. In the first process it holds each
    # write until opened, so a printing job is sure to be running when the
    # process forks; in the children made by fork, lines pass.
    class Gate:
        def __init__(self):
            self.opened = threading.Event()
            self.pid = os.getpid()

        def write(self, text):
            if os.getpid() == self.pid:
                self.opened.wait()
            return len(text)

        def flush(self):
            pass

    # The checks go to the first stdout; the module's prints, to the gate.
    checks = sys.stdout
    gate = sys.stdout = Gate()

    def say(*words):
        print(*words, file=checks, flush=True)

    def long_circuit():
        qc = tl.QuantumCircuit(12, 12)
        qc.h(list(range(12)))
        for q in range(11):
            qc.cx(q, q + 1)
        qc.reset(0)  # run shot by shot, not sampled
        for q in range(12):
            qc.measure(q, q)
        return qc

    # The status a job ends in; the timeout only guards against a hang.
    def final(job):
        job.wait_for_final_state(600 * slowdown, 0.001, lambda *args: None)
        return job.status()

    def bell_counts_ok(job, shots):
        counts = job.result().get_counts()
        return set(counts) <= {"00", "11"} and sum(counts.values()) == shots
""")

FORK_PROGRAM = COMMON + textwrap.dedent("""
    case = sys.argv[1]
    backend = tl.BackendV2()
    # The running job prints, and waits at the closed gate until the parent
    # has forked; the queued job waits behind it.
    running = backend.run(long_circuit(), shots=200, quiet=False)
    queued = backend.run(bell(), shots=100)
    # Another worker's job runs its shots on the shot threads while the
    # process forks.
    pooled = tl.BackendV2().run(long_circuit(), shots=40000)
    never = tl.JobV1("never")
    threading.Thread(target=lambda: never.wait_for_final_state(0, 0.01, lambda *a: None),
                     daemon=True).start()
    while running.status() == tl.QUEUED:
        time.sleep(0.001)
    pid = os.fork()
    if pid == 0:
        # The parent runs both jobs; here they end at once, neither run.
        say("child running job", running.status())
        say("child queued job", queued.status())
        try:
            running.result().get_statevector()
        except RuntimeError as error:
            say("child running job's result:", error)
        if case == "thread":
            thread = threading.Thread(target=lambda: None)
            thread.start()
            thread.join()
            say("child thread ok")
        elif case == "own":
            job = tl.BackendV2().run(bell(), shots=100)
            if final(job) == tl.DONE and bell_counts_ok(job, 100):
                say("child own backend ok")
        elif case == "inherited":
            job = backend.run(bell(), shots=100)
            if final(job) == tl.DONE and bell_counts_ok(job, 100):
                say("child inherited backend ok")
            sync = backend.run(bell(), shots=10, mode="sync", quiet=True)
            if sync.done() and bell_counts_ok(sync, 10):
                say("child inherited sync ok")
        elif case == "drop":
            del backend, running, queued
            say("child dropped")
        elif case == "threads-wait":
            for pause in (0, 0.01):
                threading.Thread(target=lambda p=pause: never.wait_for_final_state(0, p, lambda *a: None),
                                 daemon=True).start()
            threading.Thread(target=tl.job_monitor, args=(never, -1, True), daemon=True).start()
            time.sleep(0.05)
            say("child threads waiting")
        elif case == "nested":
            grandchild = os.fork()
            if grandchild == 0:
                job = backend.run(bell(), shots=100)
                sys.exit(0 if final(job) == tl.DONE and bell_counts_ok(job, 100) else 1)
            _, status = os.waitpid(grandchild, 0)
            job = backend.run(bell(), shots=100)
            if os.waitstatus_to_exitcode(status) == 0 and final(job) == tl.DONE:
                say("child grandchild ok")
        sys.exit(0)
    gate.opened.set()
    _, status = os.waitpid(pid, 0)
    say("parent child status", os.waitstatus_to_exitcode(status))
    if final(running) == tl.DONE and len(running.result().get_counts()) > 0:
        say("parent running job done")
    if final(queued) == tl.DONE and bell_counts_ok(queued, 100):
        say("parent queued job done")
    job = backend.run(bell(), shots=100)
    if final(job) == tl.DONE and bell_counts_ok(job, 100):
        say("parent new job done")
    if final(pooled) == tl.DONE and len(pooled.result().get_counts()) > 0:
        say("parent pooled job done")
    say("parent done")
""")

POOL_PROGRAM = COMMON + textwrap.dedent("""
    import multiprocessing

    inherited = tl.BackendV2()
    running = inherited.run(long_circuit(), shots=200, quiet=False)  # held at the gate
    while running.status() == tl.QUEUED:
        time.sleep(0.001)

    def child(index):
        global inherited, running
        results = []
        job = tl.BackendV2().run(bell(), shots=50)
        results.append(final(job) == tl.DONE and bell_counts_ok(job, 50))
        if inherited is not None:  # the first task of this process
            job = inherited.run(bell(), shots=50)
            results.append(final(job) == tl.DONE and bell_counts_ok(job, 50))
            results.append(running.status() == tl.ERROR)
            inherited = running = job = None
        return all(results)

    if __name__ == "__main__":
        context = multiprocessing.get_context("fork")
        with context.Pool(3) as pool:
            outcomes = pool.map(child, range(6))
        say("child", "ok" if all(outcomes) else outcomes)
        processes = [context.Process(target=child, args=(i,)) for i in range(3)]
        for process in processes:
            process.start()
        for process in processes:
            process.join()
        say("child exit codes", [process.exitcode for process in processes])
        gate.opened.set()
        if final(running) == tl.DONE:
            say("parent running job done")
        say("parent done")
""")

FIRST_OPENING_COMMON = program_text("""
    import faulthandler, multiprocessing, os, sys, threading, time, warnings
    import TavironLib as tl
    warnings.filterwarnings("ignore", "This process .* is multi-threaded", DeprecationWarning)
    sys.path.insert(0, TESTS)
    from brickwork_circuits import ry_cx_brickwork

    # The bounds against a hang below are set for a release build; a slower build raises them.
    slowdown = SLOWDOWN

    # A 10-qubit brickwork: its splits are large enough for the library.
    def shots_counted(layers):
        qc = ry_cx_brickwork(10, layers)
        return sum(tl.BackendV2().run(qc, shots=1, mode="sync").result().get_counts().values())
""")

# The child shows where its threads wait should it hang; the parent gives it 120 s (times the
# build's slowdown, as every bound below: tests/hang_guard.py).
FIRST_OPENING_PROGRAM = FIRST_OPENING_COMMON + textwrap.dedent("""
    def library_mapped():
        with open("/proc/self/maps") as maps:
            return "libscipy_openblas" in maps.read()

    thread = threading.Thread(target=shots_counted, args=(10,))
    started = time.monotonic()
    thread.start()
    while not library_mapped() and time.monotonic() < started + 60:
        pass
    mapped = library_mapped()
    pid = os.fork()
    if pid == 0:
        faulthandler.dump_traceback_later(110 * slowdown)
        os._exit(0 if shots_counted(11) == 1 else 1)
    deadline = time.monotonic() + 120 * slowdown
    while True:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            break
        if time.monotonic() > deadline:
            os.kill(pid, 9)
            os.waitpid(pid, 0)
            sys.exit(f"the child forked beside the first opening had not run its circuit after "
                     f"{120 * slowdown} s")
        time.sleep(0.002)
    thread.join()
    print("child", os.waitstatus_to_exitcode(status), "library mapped at the fork", mapped)
""")

# The pool's workers run one task each, so that it forks new ones all along, while a queued job
# makes the process's first large decomposition on its backend's worker thread. A pool whose tasks
# have not all returned after 120 s is ended (its workers killed).
FIRST_OPENING_POOL_PROGRAM = FIRST_OPENING_COMMON + textwrap.dedent("""
    if __name__ == "__main__":
        with multiprocessing.get_context("fork").Pool(4, maxtasksperchild=1) as pool:
            tasks = pool.map_async(shots_counted, [10] * 64, chunksize=1)
            time.sleep(0.02)  # the pool is forking workers anew by now
            job = tl.BackendV2().run(ry_cx_brickwork(10, 10), shots=1)
            try:
                print("pool", tasks.get(120 * slowdown) == [1] * 64)
            except multiprocessing.TimeoutError:
                sys.exit(f"the tasks of workers forked beside the first opening had not returned "
                         f"after {120 * slowdown} s")
        job.wait_for_final_state(600 * slowdown, 0.001, lambda *args: None)
        print("job", job.status())
""")

# The main thread forks again and again while two threads keep the library busy and a third reads
# out the states of 300 results, each of which restores its qubit order first: decompositions made
# through the library while that thread holds the interpreter lock. Each fork's hook waits for the
# calls inside with the lock let go, and the reading thread takes it meanwhile; should it be held
# back there, the fork would wait for it to let the lock go, and it for the fork. After 240 s the
# program prints where its threads wait, and ends.
LOCK_HOLDER_PROGRAM = FIRST_OPENING_COMMON + textwrap.dedent("""
    faulthandler.dump_traceback_later(240 * slowdown, exit=True)
    import random

    def random_layers(n, layers, seed, long_range):
        pick = random.Random(seed)
        qc = tl.QuantumCircuit(n, n)
        for layer in range(layers):
            for q in range(n):
                qc.u(pick.uniform(0, 3), pick.uniform(0, 3), pick.uniform(0, 3), q)
            pairs = [(q, n - 1 - q) for q in range(n // 2)] if long_range else [
                (q, q + 1) for q in range(layer % 2, n - 1, 2)]
            for a, b in pairs:
                qc.cx(a, b)
        return qc

    backend = tl.BackendV2()
    results = [backend.run(random_layers(10, 6, seed, True), shots=1, mode="sync").result()
               for seed in range(300)]
    stop = threading.Event()

    def busy(seed):
        qc, own = random_layers(18, 18, seed, False), tl.BackendV2()
        while not stop.is_set():
            own.run(qc, shots=1, mode="sync", quiet=True)

    for seed in range(2):
        threading.Thread(target=busy, args=(seed,), daemon=True).start()
    time.sleep(0.5)
    read = []
    reader = threading.Thread(target=lambda: read.extend(len(r.get_statevector()) for r in results))
    reader.start()
    forks = 0
    while reader.is_alive():
        pid = os.fork()
        if pid == 0:
            os._exit(0)
        os.waitpid(pid, 0)
        forks += 1
    stop.set()
    print("readouts", read == [1024] * 300, "forks", forks > 0)
""")

FIRST_OPENING_LINES = ["child 0 library mapped at the fork True"]
FIRST_OPENING_POOL_LINES = ["pool True", "job JobStatus.DONE"]
LOCK_HOLDER_LINES = ["readouts True forks True"]

# What the child sees of the jobs that the parent's worker was running and
# had queued at the fork: the parent runs them, so here they are over.
INHERITED_JOBS = [
    "child running job JobStatus.ERROR",
    "child queued job JobStatus.CANCELLED",
    "child running job's result: The job was running when this process was forked; it runs on"
    " in the process it was forked from, not here.",
]
PARENT = [
    "parent child status 0",
    "parent running job done",
    "parent queued job done",
    "parent new job done",
    "parent pooled job done",
    "parent done",
]
CHILD_CASES = {
    "thread": ["child thread ok"],
    "own": ["child own backend ok"],
    "inherited": ["child inherited backend ok", "child inherited sync ok"],
    "drop": ["child dropped"],
    "threads-wait": ["child threads waiting"],
    "nested": ["child grandchild ok"],
}


def fork_lines(case):
    """The lines that FORK_PROGRAM prints for case when all goes well."""
    return INHERITED_JOBS + CHILD_CASES[case] + PARENT


POOL_LINES = ["child ok", "child exit codes [0, 0, 0]", "parent running job done", "parent done"]
