"""Programs that make sub-interpreters beside the module, for tests/test_sub_interpreters.py. Each
is run as `python -c PROGRAM CASE` and prints one line per check.

ROADS_PROGRAM makes a sub-interpreter (made and ended at once; the module is not imported in it),
then takes one of the module's threaded roads while the main thread runs Python: CASE "print" (a
job prints its progress from the backend's worker thread), "monitor" (job_monitor in a Python
thread, beside a printing job), "callback" (wait_for_final_state with a callback in a Python
thread), "holder" (the worker lets the last hold on a job go, and with it the job's callback and the
callback's last reference to another backend's Python object, whose worker prints), "fork" (the
process forks while a job prints on a worker; the child runs a printing job of its own).
ROAD_LINES[CASE] is what it prints when all goes well."""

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
