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
BEFORE_OPENING_PROGRAM forks before anything has opened the library, then
decomposes in the child and, once the child has ended, in the parent; it
prints BEFORE_OPENING_LINES.

LOCK_HOLDER_PROGRAM forks while a thread that holds the interpreter lock
calls the library (readouts), and prints LOCK_HOLDER_LINES when it ends.
LIBRARY_CALL_PROGRAM forks while a job's worker is inside the library, until
another Python thread has run while a fork waited for the call to leave, and
prints LIBRARY_CALL_LINES.

Every wait of the programs is bounded (BASICS): what a program waits for past
its bound (a child, a thread, a job, a pool's tasks) ends it at once, naming
what it waited for and showing where its threads are, so that a program that
hangs fails its test within minutes."""

import textwrap

from hang_guard import program_text

# What every program starts with. The bounds against a hang are set for a release build; a slower
# build raises them.
BASICS = program_text("""
    import faulthandler, multiprocessing, os, sys, threading, time, warnings
    import TavironLib as tl
    # Forking with threads running is what these programs test (Python 3.12
    # and later warn about it).
    warnings.filterwarnings("ignore", "This process .* is multi-threaded", DeprecationWarning)
    sys.path.insert(0, TESTS)

    slowdown = SLOWDOWN

    # Ends the program at once, even with threads that cannot end (a job held at a gate, a thread
    # that waits for ever), and the processes it started through multiprocessing: a message naming
    # what hung, and where every thread is.
    def give_up(what, seconds):
        print(f"{what} had not ended after {seconds * slowdown} s", file=sys.stderr, flush=True)
        faulthandler.dump_traceback(all_threads=True)
        for process in multiprocessing.active_children():
            process.kill()
        os._exit(3)

    # The exit code of the child `pid`, waited for at most `seconds`; a child still running then
    # is killed.
    def child_status(pid, seconds, what):
        deadline = time.monotonic() + seconds * slowdown
        while True:
            done, status = os.waitpid(pid, os.WNOHANG)
            if done:
                return os.waitstatus_to_exitcode(status)
            if time.monotonic() > deadline:
                os.kill(pid, 9)
                os.waitpid(pid, 0)
                give_up(what, seconds)
            time.sleep(0.002)

    # Forks (through `fork`) a child that ends at once, and waits for it.
    def fork_empty_child(what, fork=os.fork):
        pid = fork()
        if pid == 0:
            os._exit(0)
        child_status(pid, 120, what)

    # A thread or a multiprocessing process, waited for at most `seconds`; a process still running
    # then is killed.
    def join(thread, seconds, what):
        thread.join(seconds * slowdown)
        if thread.is_alive():
            if isinstance(thread, multiprocessing.Process):
                thread.kill()
            give_up(what, seconds)

    # What a pool's asynchronous tasks returned, waited for at most `seconds`; the pool's workers
    # are ended after that.
    def returned(tasks, seconds, what, pool):
        tasks.wait(seconds * slowdown)
        if not tasks.ready():
            pool.terminate()
            give_up(what, seconds)
        return tasks.get()

    def until(condition, seconds, what):
        deadline = time.monotonic() + seconds * slowdown
        while not condition():
            if time.monotonic() > deadline:
                give_up(what, seconds)
            time.sleep(0.001)

    # The status a job ends in, waited for at most `seconds`.
    def final(job, seconds=600):
        try:
            job.wait_for_final_state(seconds * slowdown, 0.001, lambda *args: None)
        except RuntimeError:
            give_up(f"the job {job.job_id()}", seconds)
        return job.status()
""")

COMMON = BASICS + program_text("""
    from circuit_reference import bell_circuit as bell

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
    until(lambda: running.status() != tl.QUEUED, 120, "the running job's start")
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
            join(thread, 120, "the child's thread")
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
            status = child_status(grandchild, 120, "the grandchild")
            job = backend.run(bell(), shots=100)
            if status == 0 and final(job) == tl.DONE:
                say("child grandchild ok")
        sys.exit(0)
    gate.opened.set()
    say("parent child status", child_status(pid, 120, "the child"))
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
    inherited = tl.BackendV2()
    running = inherited.run(long_circuit(), shots=200, quiet=False)  # held at the gate
    until(lambda: running.status() != tl.QUEUED, 120, "the running job's start")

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
            outcomes = returned(pool.map_async(child, range(6)), 120, "the pool's tasks", pool)
        say("child", "ok" if all(outcomes) else outcomes)
        processes = [context.Process(target=child, args=(i,)) for i in range(3)]
        for process in processes:
            process.start()
        for process in processes:
            join(process, 120, "a process")
        say("child exit codes", [process.exitcode for process in processes])
        gate.opened.set()
        if final(running) == tl.DONE:
            say("parent running job done")
        say("parent done")
""")

FIRST_OPENING_COMMON = BASICS + program_text("""
    from brickwork_circuits import ry_cx_brickwork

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
    status = child_status(pid, 120, "the child forked beside the first opening")
    join(thread, 120, "the thread that opened the library")
    print("child", status, "library mapped at the fork", mapped)
""")

# The pool's workers run one task each, so that it forks new ones all along, while a queued job
# makes the process's first large decomposition on its backend's worker thread.
FIRST_OPENING_POOL_PROGRAM = FIRST_OPENING_COMMON + textwrap.dedent("""
    if __name__ == "__main__":
        with multiprocessing.get_context("fork").Pool(4, maxtasksperchild=1) as pool:
            tasks = pool.map_async(shots_counted, [10] * 64, chunksize=1)
            time.sleep(0.02)  # the pool is forking workers anew by now
            job = tl.BackendV2().run(ry_cx_brickwork(10, 10), shots=1)
            print("pool", returned(tasks, 120, "the tasks of workers forked beside the first opening",
                                   pool) == [1] * 64)
        print("job", final(job, 120))
""")

# The fork comes before anything has opened the library. The child decomposes (and so opens it),
# then the parent, whose fork's hold on the library has ended: a hold that the child kept, or that
# the parent's end of the fork did not let go, would hold the call back for ever.
BEFORE_OPENING_PROGRAM = FIRST_OPENING_COMMON + textwrap.dedent("""
    pid = os.fork()
    if pid == 0:
        faulthandler.dump_traceback_later(50 * slowdown)
        os._exit(0 if shots_counted(10) == 1 else 1)
    status = child_status(pid, 60, "the child forked before the first opening")
    counted = []
    parent = threading.Thread(target=lambda: counted.append(shots_counted(10)))
    parent.start()
    join(parent, 60, "the parent's decomposition after the fork")
    print("child", status, "parent", counted)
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
        fork_empty_child("a child forked beside the readouts")
        forks += 1
    stop.set()
    print("readouts", read == [1024] * 300, "forks", forks > 0)
""")

# A job's worker runs circuits whose splits each keep the library busy for a while, and the main
# thread forks again and again. A fork that finds a call inside the library waits for it with the
# interpreter lock let go; another Python thread (ticking.Watcher) runs only while the main thread
# lets the lock go, and looks whether it is inside a fork. A hook that waited holding the lock would
# keep it out for all 100 forks.
LIBRARY_CALL_PROGRAM = FIRST_OPENING_COMMON + textwrap.dedent("""
    from ticking import Watcher, heavy_circuit

    backend, qc = tl.BackendV2(), heavy_circuit()
    job = backend.run(qc, shots=1, quiet=True)
    forks = 0
    with Watcher() as watcher:
        def watched_fork():
            with watcher.during():
                return os.fork()

        while not watcher.seen_inside and forks < 100:
            if job.done():
                job = backend.run(qc, shots=1, quiet=True)
            time.sleep(0.01)  # the worker goes on into its next call
            fork_empty_child("a child forked beside a call into the library", watched_fork)
            forks += 1
    final(job, 120)
    print("another thread ran while a fork waited for a call:", watcher.seen_inside)
""")

FIRST_OPENING_LINES = ["child 0 library mapped at the fork True"]
BEFORE_OPENING_LINES = ["child 0 parent [1]"]
LIBRARY_CALL_LINES = ["another thread ran while a fork waited for a call: True"]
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
