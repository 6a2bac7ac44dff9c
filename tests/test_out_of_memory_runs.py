"""Runs that exhaust the memory the process may take end in MemoryError (sync) or in a job in
ERROR whose readouts say why (async), never in the end of the process; the backend then runs a
small circuit as before. Each case runs in a child interpreter under a lowered address-space
limit, a few times over, since where the memory runs out differs from run to run and from limit
to limit."""

import json
import os
import re
import sys
import textwrap
from concurrent.futures import ThreadPoolExecutor

import pytest

from hang_guard import run_child

# Loaded here, so that the run time of a sanitizer it was built with shows in the maps below.
import TavironLib

TESTS = os.path.dirname(os.path.abspath(__file__))

# AddressSanitizer reserves terabytes of address space for itself, so that an
# address-space limit means nothing to a module built with it.
with open("/proc/self/maps") as maps:
    UNDER_ADDRESS_SANITIZER = "libasan" in maps.read()
pytestmark = pytest.mark.skipif(
    UNDER_ADDRESS_SANITIZER, reason="an address-space limit means nothing under AddressSanitizer")

CHILD = """
    import json, resource, sys, time, TavironLib as tl
    sys.path.insert(0, sys.argv[3])
    from brickwork_circuits import bell_circuit, ry_cx_brickwork

    per_shot, mode, room = sys.argv[1] == "per shot", sys.argv[2], int(sys.argv[4]) << 20

    def mapped():
        return int(open("/proc/self/statm").read().split()[0]) * 4096

    # Entangles 40 qubits far beyond what the limit leaves room for.
    qc = ry_cx_brickwork(40, 60, 30 if per_shot else None)
    small = bell_circuit()
    backend = tl.BackendV2()
    backend.run(small, shots=10, mode="sync").result()
    resource.setrlimit(resource.RLIMIT_AS, (mapped() + room, resource.RLIM_INFINITY))
    outcome = {}
    try:
        job = backend.run(qc, shots=4, mode=mode)
        while job.status() not in (tl.JobStatus.DONE, tl.JobStatus.ERROR):
            time.sleep(0.05)
        outcome["status"] = str(job.status())
        try:
            job.result().get_statevector()
        except RuntimeError as error:
            outcome["reason"] = str(error)
    except MemoryError as error:
        outcome["memory error"] = str(error)
    counts = backend.run(small, shots=1000, mode="sync").result().get_counts()
    outcome["small run"] = sorted(counts) == ["00", "11"] and sum(counts.values()) == 1000
    print(json.dumps(outcome))
    """

RAN_OUT = (r"The simulation of 40 qubits ran out of memory, set by the room left under the "
           r"address-space limit \([\d.]+ (MB|GB) once it had stopped\)")
# A call into the linear algebra library refused for want of room for a new buffer, or for a
# thread's first call, for the library's storage of that thread.
BUFFER_REFUSED = (r"The (buffer|thread-local storage) of the linear algebra library needs [\d.]+ MB, "
                  r"more than the "
                  r"[\d.]+ MB \(the room left under the address-space limit\) that this "
                  r"machine can give")
EXPECTED_ENDING = {
    "sync": ("memory error", ""),
    "async": ("reason", "The job failed: "),
}


def assert_runs_out_of_memory_cleanly(path, mode, room):
    """One child's run of the brickwork with `room` MB under the limit: MemoryError (sync) or a
    job in ERROR whose state readouts give the reason (async), exit status 0, and a small run
    after it."""
    key, prefix = EXPECTED_ENDING[mode]
    run = run_child([sys.executable, "-c", textwrap.dedent(CHILD), path, mode, TESTS, str(room)],
                    f"a child's {path} run in {mode} mode to run out of {room} MB", 600)
    assert run.returncode == 0, run.stderr[-2000:]
    outcome = json.loads(run.stdout.splitlines()[-1])
    if mode == "async":
        assert outcome["status"] == "JobStatus.ERROR", outcome
    assert re.fullmatch(re.escape(prefix) + "(" + RAN_OUT + "|" + BUFFER_REFUSED + ")",
                        outcome[key]), outcome
    assert outcome["small run"], outcome


# Rooms (MB) that hold the linear algebra library, opened under the limit, and leave the state
# little beyond it: the state outgrows them within three to eight seconds of processor time (a
# room of 500 MB takes 15 to 90), and memory runs out at a different allocation in each, in most
# cases a reshape of a kept matrix.
ROOMS = (220, 270)


@pytest.mark.parametrize("path", ["per shot", "sampled"])
@pytest.mark.parametrize("mode", ["sync", "async"])
def test_a_run_that_runs_out_of_memory_fails_cleanly_and_the_backend_stays_usable(path, mode):
    for room in ROOMS:
        assert_runs_out_of_memory_cleanly(path, mode, room)


READOUT_CHILD = """
    import json, resource, TavironLib as tl

    def mapped():
        return int(open("/proc/self/statm").read().split()[0]) * 4096

    # 100 bits, every outcome distinct: the widest texts and a dict entry for each shot.
    qc = tl.QuantumCircuit(100, 100)
    for q in range(100):
        qc.h(q)
    for q in range(100):
        qc.measure(q, q)
    backend = tl.BackendV2()
    resource.setrlimit(resource.RLIMIT_AS, (mapped() + (300 << 20), resource.RLIM_INFINITY))
    readouts = {"get_memory": lambda r: r.get_memory(), "to_dict": lambda r: r.to_dict(),
                "get_counts": lambda r: r.get_counts(), "results": lambda r: r.results}
    outcome = {"refused": []}
    shots = 2_000_000
    while True:
        try:
            result = backend.run(qc, shots=shots, mode="sync").result()
            break
        except MemoryError as error:
            outcome["refused"].append(str(error))
            shots = shots * 4 // 5
    # What the guard admits, the readouts build, and a program keeps.
    kept = [build(result) for build in readouts.values()]
    outcome["kept"] = [len(value) for value in kept]
    # With the memory taken by other work, each readout says what it needs.
    filler = []
    try:
        while True:
            filler.append(bytearray(8 << 20))
    except MemoryError:
        del filler[-2:]
    outcome["short"] = {}
    for name, build in readouts.items():
        try:
            build(result)
            outcome["short"][name] = "built"
        except MemoryError as error:
            outcome["short"][name] = str(error)
    filler.clear()
    outcome["after"] = sum(backend.run(qc, shots=10, mode="sync").result().get_counts().values())
    outcome["shots"] = shots
    print(json.dumps(outcome))
    """

READOUT_SHORT = (r"{} of {} shots needs [\d.]+ MB, (more than the [\d.]+ MB \(the room left under "
                 r"the address-space limit\) that this machine can give|and the memory ran out "
                 r"while it was built)")


def test_shots_the_guard_admits_fit_their_readouts_and_a_readout_short_of_memory_says_why():
    # The filler stands for other work's memory, which the program then gives back. With the C
    # library's threshold for mapping a block on its own fixed at 1 MB, each of its blocks is
    # unmapped as it is freed; the threshold that the library raises as blocks are freed could put
    # them in the heap below a later allocation, whose room under the limit is not given back then
    # (about one run in 30 on CPython 3.13).
    run = run_child([sys.executable, "-c", textwrap.dedent(READOUT_CHILD)],
                    "a child to fill its room with shots and readouts", 600,
                    env=dict(os.environ, MALLOC_MMAP_THRESHOLD_=str(1 << 20)))
    assert run.returncode == 0, run.stderr[-2000:]
    outcome = json.loads(run.stdout.splitlines()[-1])
    shots = outcome["shots"]
    assert outcome["refused"] and all(
        re.fullmatch(r"A run of \d+ shots needs [\d.]+ (MB|GB), more than the [\d.]+ MB \(the room "
                     r"left under the address-space limit\) that this machine can give", text)
        for text in outcome["refused"]), outcome["refused"]
    # get_memory, to_dict (its nine entries), get_counts (every outcome distinct), results.
    assert outcome["kept"] == [shots, 9, shots, shots]
    for name, text in outcome["short"].items():
        readout = "results" if name == "results" else re.escape(name + "()")
        assert re.fullmatch(READOUT_SHORT.format(readout, shots), text), (name, text)
    assert outcome["after"] == 10


LIBRARY_CHILD = """
    import json, resource, sys, threading, TavironLib as tl
    sys.path.insert(0, sys.argv[1])
    from brickwork_circuits import bell_circuit, ry_cx_brickwork

    def limit(room):
        mapped = int(open("/proc/self/statm").read().split()[0]) * 4096
        resource.setrlimit(resource.RLIMIT_AS, (mapped + room, resource.RLIM_INFINITY))

    def unlimit():
        resource.setrlimit(resource.RLIMIT_AS, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))

    backend = tl.BackendV2()
    wide = ry_cx_brickwork(12, 12)  # large enough for the library's decomposition
    backend.run(bell_circuit(), shots=10, mode="sync").result()

    def attempt():
        try:
            return sum(backend.run(wide, shots=10, mode="sync").result().get_counts().values())
        except MemoryError as error:
            return str(error)

    def on_a_new_thread():
        box = []
        thread = threading.Thread(target=lambda: box.append(attempt()))
        thread.start()
        thread.join()
        return box[0]

    def two_at_once():
        box = []
        threads = [threading.Thread(target=lambda: box.append(attempt())) for _ in range(2)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        return sorted(box)

    outcome = {}
    limit(40 << 20)
    outcome["opening short"] = attempt()
    unlimit()
    outcome["opened"] = attempt()
    limit(30 << 20)
    outcome["new thread"] = on_a_new_thread()
    outcome["same thread"] = attempt()
    outcome["two at once"] = two_at_once()
    unlimit()
    outcome["two at once with room"] = two_at_once()
    print(json.dumps(outcome))
    """

SHORT_FOR_THE_LIBRARY = (r"{} needs [\d.]+ MB, more than the [\d.]+ MB \(the room left under the "
                         r"address-space limit\) that this machine can give")


def test_the_linear_algebra_library_is_opened_and_called_only_with_room_for_its_buffers():
    # The library ends the process when it cannot have its buffers; the module refuses first,
    # and a call that could make it map one more without room waits for the one inside instead.
    run = run_child([sys.executable, "-c", textwrap.dedent(LIBRARY_CHILD), TESTS],
                    "a child's calls into the library with little room", 300)
    assert run.returncode == 0, run.stderr[-2000:]
    outcome = json.loads(run.stdout.splitlines()[-1])
    expected = {
        "opening short": SHORT_FOR_THE_LIBRARY.format("Opening the linear algebra library"),
        "opened": "10",
        "new thread": "10",  # a buffer free in the library, room for the thread's storage
        "same thread": "10",
        "two at once": r"\[10, 10\]",  # no room for a second buffer: one after the other
        "two at once with room": r"\[10, 10\]",
    }
    for case, pattern in expected.items():
        assert re.fullmatch(pattern, str(outcome[case])), (case, outcome[case])


STARTS_CHILD = """
    import json, sys, time, TavironLib as tl
    sys.path.insert(0, sys.argv[1])
    from brickwork_circuits import ry_cx_brickwork

    def mapped():
        return int(open("/proc/self/statm").read().split()[0]) * 4096

    def growth_after(start):
        start()
        at_return = mapped()
        time.sleep(0.05)
        return mapped() - at_return

    backends = []
    per_shot = ry_cx_brickwork(6, 4, 1)  # its shots run one by one, on the shot threads
    print(json.dumps({
        "worker": growth_after(lambda: backends.append(tl.BackendV2())),
        "shot threads": growth_after(lambda: backends[0].run(per_shot, shots=64, mode="sync")),
    }))
    """


def test_the_module_s_threads_have_mapped_what_they_start_with_when_the_call_that_started_them_returns():
    # A thread maps its storage and its allocator arena (64 MB of address space) as it starts:
    # inside the room checked before, not later, where a program may have lowered its limit.
    for _ in range(8):
        run = run_child([sys.executable, "-c", textwrap.dedent(STARTS_CHILD), TESTS],
                        "a child to start the module's threads", 300)
        assert run.returncode == 0, run.stderr[-2000:]
        assert json.loads(run.stdout.splitlines()[-1]) == {"worker": 0, "shot threads": 0}


# The program of tests/library_room_program.py: queued jobs and synchronous runs of brickworks on
# every kind of thread while its address-space limit drops to a little above what it maps.
ROOM_PROGRAM = os.path.join(TESTS, "library_room_program.py")
# Its seeds and rooms (MB). Six programs at a time share two processors, so that their threads
# interleave as on a loaded machine, where calls into the library overlap the most.
ROOM_CASES = [(seed, room) for seed in (1, 2, 5, 9, 11, 17) for room in (8, 30)]


def run_room_program(case):
    seed, room = case
    return run_child([sys.executable, ROOM_PROGRAM, str(seed), str(room), "2"],
                     f"the program of seed {seed} and room {room} MB", 3600)


def test_a_limit_that_drops_while_runs_start_on_every_thread_never_ends_the_process():
    with ThreadPoolExecutor(max_workers=6) as pool:
        runs = list(pool.map(run_room_program, ROOM_CASES))
    for case, run in zip(ROOM_CASES, runs):
        assert run.returncode == 0, (case, run.stderr[-2000:])
        outcome = json.loads(run.stdout.splitlines()[-1])
        assert outcome["done"] + outcome["error"] + outcome["memory error"] == 12, (case, outcome)
        assert outcome["small run"], (case, outcome)


PER_SHOT_CHILD = """
    import json, os, resource, sys, TavironLib as tl
    sys.path.insert(0, sys.argv[3])
    from brickwork_circuits import brickwork_there_and_back

    processors, room = int(sys.argv[1]), int(sys.argv[2]) << 20
    os.sched_setaffinity(0, sorted(os.sched_getaffinity(0))[:processors])
    qc = brickwork_there_and_back(12, 12)
    backend = tl.BackendV2()
    mapped = int(open("/proc/self/statm").read().split()[0]) * 4096
    resource.setrlimit(resource.RLIMIT_AS, (mapped + room, resource.RLIM_INFINITY))
    counts = backend.run(qc, shots=50, mode="sync").result().get_counts()
    print(json.dumps({"counts": counts, "library": "openblas" in open("/proc/self/maps").read()}))
    """


@pytest.mark.parametrize("room", [230, 400, 600])
def test_a_per_shot_run_short_of_room_runs_on_fewer_threads_on_any_number_of_processors(room):
    # The shot threads start only with room for what each maps, beyond what the linear algebra
    # library still needs; every shot of the brickwork and back reads all zeros.
    def child(processors):
        return run_child([sys.executable, "-c", textwrap.dedent(PER_SHOT_CHILD),
                          str(processors), str(room), TESTS],
                         f"a child's run on {processors} processors in {room} MB", 600)

    processors = range(1, len(os.sched_getaffinity(0)) + 1)
    with ThreadPoolExecutor(max_workers=4) as pool:
        runs = list(pool.map(child, processors))
    for count, run in zip(processors, runs):
        assert run.returncode == 0, (count, run.stderr[-2000:])
        outcome = json.loads(run.stdout.splitlines()[-1])
        assert outcome == {"counts": {"0" * 12: 50}, "library": True}, (count, outcome)


WORKER_CHILD = """
    import json, resource, TavironLib as tl

    mapped = int(open("/proc/self/statm").read().split()[0]) * 4096
    resource.setrlimit(resource.RLIMIT_AS, (mapped + (2 << 20), resource.RLIM_INFINITY))
    outcome = {}
    try:
        tl.BackendV2()
        outcome["short"] = "started"
    except MemoryError as error:
        outcome["short"] = str(error)
    resource.setrlimit(resource.RLIMIT_AS, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))
    outcome["later"] = tl.BackendV2().name
    print(json.dumps(outcome))
    """


def test_a_backend_whose_worker_cannot_start_for_lack_of_memory_says_so():
    for _ in range(3):
        run = run_child([sys.executable, "-c", textwrap.dedent(WORKER_CHILD)],
                        "a child to start a backend with little room", 300)
        assert run.returncode == 0, run.stderr[-2000:]
        outcome = json.loads(run.stdout.splitlines()[-1])
        assert re.fullmatch(r"Starting the backend's worker thread needs [\d.]+ MB, more than the "
                            r"[\d.]+ MB \(the room left under the address-space limit\) that this "
                            r"machine can give", outcome["short"]), outcome
        assert outcome["later"] == "velmora_taviron"
