"""Programs that make sub-interpreters beside the module, for tests/test_sub_interpreters.py and
the README's test. Each is run as `python -c PROGRAM CASE` and prints one line per check.

ROADS_PROGRAM makes a sub-interpreter (made and ended at once; the module is not imported in it),
then takes one of the module's threaded roads while the main thread runs Python: CASE "print" (a
job prints its progress from the backend's worker thread), "monitor" (job_monitor in a Python
thread, beside a printing job), "callback" (wait_for_final_state with a callback in a Python
thread), "holder" (the worker lets the last hold on a job go, and with it the job's callback and the
callback's last reference to another backend's Python object, whose worker prints), "fork" (the
process forks while a job prints on a worker; the child runs a printing job of its own).
ROAD_LINES[CASE] is what it prints when all goes well.

IMPORT_PROGRAM imports the module inside a sub-interpreter: CASE "sub first" before the main
interpreter imports it, "main first" after, "interpreters module" after, through CPython's
interpreters module (whose sub-interpreters are isolated from CPython 3.12 on, and refuse
single-phase modules themselves). The main interpreter then imports the module (again, after `del sys.modules`, in the
later cases) and runs a circuit, synchronously and on a worker. import_lines(CASE) is what it
prints when all goes well."""

import sys
import textwrap

from fork_programs import program_text

# Shots of the printing jobs: three lines a shot.
SHOTS = 400

COMMON = program_text("""
    import os, sys, threading, time, warnings
    import _testcapi
    sys.path.insert(0, TESTS)
    # Forking with threads running is what the fork case tests (Python 3.12 and later warn).
    warnings.filterwarnings("ignore", "This process .* is multi-threaded", DeprecationWarning)

    # The bounds against a hang below are set for a release build; a slower build raises them.
    slowdown = SLOWDOWN

    def say(*words):
        print(*words, file=checks, flush=True)

    def run_python_until(what, done):
        # The main thread runs Python until done() is true.
        deadline = time.monotonic() + 240 * slowdown
        while not done():
            [str(i) for i in range(100)]
            if time.monotonic() > deadline:
                say("waited", 240 * slowdown, "s for", what)
                os._exit(3)

    def shots_of(job):
        counts = job.result().get_counts()
        return sum(counts.values()) if set(counts) <= {"00", "11"} else counts
""")

ROADS_PROGRAM = COMMON + textwrap.dedent("""
    _testcapi.run_in_subinterp("pass")
    import TavironLib as tl
    from brickwork_circuits import bell_circuit as bell
    case, shots = sys.argv[1], int(sys.argv[2])

    # Counts the lines that the module prints, and keeps the last two; the checks go to the
    # first stdout.
    class Lines:
        count = 0
        last = []

        def write(self, text):
            if text.strip():
                Lines.count += 1
                Lines.last = Lines.last[-1:] + [text.strip()]
            return len(text)

        def flush(self):
            pass

    checks = sys.stdout
    sys.stdout = Lines()

    def printing_job(backend=None):
        return (backend or tl.BackendV2()).run(bell(), shots=shots, quiet=False)

    def ended(thread):
        return lambda: not thread.is_alive()

    if case == "print":
        job = printing_job()
        run_python_until("the printing job", job.in_final_state)
        say("job", job.status(), shots_of(job), "lines", Lines.count)
    elif case == "monitor":
        job = printing_job()
        monitor = threading.Thread(target=tl.job_monitor, args=(job, -1, False))
        monitor.start()
        run_python_until("the job monitor", ended(monitor))
        say("job", job.status(), shots_of(job), "monitor's last lines", Lines.last)
    elif case == "callback":
        job = printing_job()
        statuses = []
        waiter = threading.Thread(target=job.wait_for_final_state,
                                  args=(240 * slowdown, 0.001, lambda i, status, j: statuses.append(status)))
        waiter.start()
        run_python_until("the wait with a callback", ended(waiter))
        say("job", job.status(), shots_of(job), "callback's last status", statuses[-1])
    elif case == "holder":
        main = threading.get_ident()
        released = []

        class Sentinel:
            def __del__(self):
                released.append(threading.get_ident() != main)

        other = tl.BackendV2()
        other_job = printing_job(other)
        held = (other, Sentinel())
        backend = tl.BackendV2()
        ahead = printing_job(backend)
        job = printing_job(backend)
        # The wait stores the callback in the job and times out at once.
        try:
            job.wait_for_final_state(-1, 0, lambda *args, held=held: None)
        except RuntimeError:
            pass
        del held, other, job, backend, ahead
        run_python_until("the worker to let the callback go", lambda: released)
        run_python_until("the other backend's job", other_job.in_final_state)
        say("released on a worker", released, "other job", other_job.status(), shots_of(other_job))
    elif case == "fork":
        job = printing_job()
        run_python_until("the job to start", lambda: job.status() != tl.QUEUED)
        pid = os.fork()
        if pid == 0:
            mine = printing_job()
            run_python_until("the child's job", mine.in_final_state)
            say("child job", mine.status(), shots_of(mine))
            os._exit(0)
        run_python_until("the child", lambda: os.waitpid(pid, os.WNOHANG)[0] == pid)
        run_python_until("the parent's job", job.in_final_state)
        say("parent job", job.status(), shots_of(job))
""")

# The job's lines and its shots, as the roads print them.
ROAD_LINES = {
    "print": [f"job JobStatus.DONE {SHOTS} lines {3 * SHOTS}"],
    "monitor": [f"job JobStatus.DONE {SHOTS} monitor's last lines ['Job Done.', 'Ending Job Monitor']"],
    "callback": [f"job JobStatus.DONE {SHOTS} callback's last status JobStatus.DONE"],
    "holder": [f"released on a worker [True] other job JobStatus.DONE {SHOTS}"],
    "fork": [f"child job JobStatus.DONE {SHOTS}", f"parent job JobStatus.DONE {SHOTS}"],
}

IMPORT_PROGRAM = COMMON + textwrap.dedent("""
    checks = sys.stdout
    case = sys.argv[1]
    IMPORT = '''if True:
        try:
            import TavironLib
        except ImportError as error:
            print("sub-interpreter: ImportError:", error, flush=True)
        else:
            print("sub-interpreter: imported", flush=True)
    '''

    def import_in_a_sub_interpreter():
        if case == "interpreters module":
            try:
                import _interpreters as interpreters
            except ImportError:
                import _xxsubinterpreters as interpreters
            made = interpreters.create()
            interpreters.run_string(made, IMPORT)
            interpreters.destroy(made)
        else:
            _testcapi.run_in_subinterp(IMPORT)

    def runs_a_circuit(tl):
        from brickwork_circuits import bell_circuit as bell
        sync = tl.BackendV2().run(bell(), shots=100, mode="sync")
        job = tl.BackendV2().run(bell(), shots=100)
        run_python_until("the queued job", job.in_final_state)
        return shots_of(sync) == shots_of(job) == 100

    if case == "sub first":
        import_in_a_sub_interpreter()
        import TavironLib as tl
        say("main: runs a circuit", runs_a_circuit(tl))
    else:
        import TavironLib as first
        import_in_a_sub_interpreter()
        say("main: runs a circuit", runs_a_circuit(first))
        del sys.modules["TavironLib"]
        import TavironLib as again
        say("main: imported again", again is not first and again.QuantumCircuit is first.QuantumCircuit,
            "runs a circuit", runs_a_circuit(again))
""")

REFUSAL = ("sub-interpreter: ImportError: TavironLib cannot be imported in a sub-interpreter: it runs"
           " in the main interpreter only (its worker threads enter the main interpreter, and"
           " pybind11 2.10, which it is built on, does not support sub-interpreters)")
# An isolated sub-interpreter (the interpreters module's, from CPython 3.12 on) refuses every
# single-phase module before the module is asked.
ISOLATED_REFUSAL = ("sub-interpreter: ImportError: module TavironLib does not support loading in"
                    " subinterpreters")


def import_lines(case):
    """The lines that IMPORT_PROGRAM prints for case, under the CPython that runs this, when all
    goes well."""
    if case == "sub first":
        return [REFUSAL, "main: runs a circuit True"]
    isolated = case == "interpreters module" and sys.version_info >= (3, 12)
    return [ISOLATED_REFUSAL if isolated else REFUSAL, "main: runs a circuit True",
            "main: imported again True runs a circuit True"]
