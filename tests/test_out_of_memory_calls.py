"""Memory running out in a call of the module (a gate method, a constructor, a run, a readout,
a thread's first call, the exit) ends in MemoryError with the objects as they were, never in
the end of the process. Each case runs in child interpreters: with each allocation of a call
made to fail in turn, and under address-space limits swept over a range, since where memory
runs out moves with the limit and with the program's own size."""

import json
import os
import shutil
import subprocess
import sys
import textwrap
from concurrent.futures import ThreadPoolExecutor

import pytest

from hang_guard import SLOWDOWN, hang_guard, run_child

# Loaded here, so that the run time of a sanitizer it was built with shows in the maps below.
import TavironLib

TESTS = os.path.dirname(os.path.abspath(__file__))

with open("/proc/self/maps") as maps:
    UNDER_ADDRESS_SANITIZER = "libasan" in maps.read()
pytestmark = pytest.mark.skipif(
    UNDER_ADDRESS_SANITIZER, reason="AddressSanitizer's allocator and reserved address space "
                                    "stand in for the C library's")


@pytest.fixture(scope="module")
def allocation_failure_library(tmp_path_factory):
    compiler = shutil.which("cc") or shutil.which("gcc")
    if compiler is None:
        pytest.skip("no C compiler to build the allocation-failure library")
    library = tmp_path_factory.mktemp("shim") / "allocation_failure.so"
    subprocess.run([compiler, "-O2", "-shared", "-fPIC", "-o", str(library),
                    os.path.join(TESTS, "allocation_failure.c")], check=True)
    return str(library)


def run_failure_program(allocation_failure_library, program, kind, limit):
    """Runs one of the programs that make each allocation of a call fail in turn, in a child
    interpreter with the allocation-failure library preloaded; its report, the last line."""
    if kind == "python":
        pytest.importorskip("_testcapi", reason="needs CPython's _testcapi.set_nomemory")
    env = dict(os.environ, LD_PRELOAD=allocation_failure_library)
    run = run_child([sys.executable, os.path.join(TESTS, program), kind, str(limit)],
                    f"{program} to fail each {kind} allocation in turn", 900, env=env)
    assert run.returncode == 0, run.stdout[-2000:] + run.stderr[-3000:]
    return json.loads(run.stdout.splitlines()[-1])


@pytest.mark.parametrize("kind, limit", [("native", 5000), ("python", 400)])
def test_each_allocation_of_a_call_can_fail(allocation_failure_library, kind, limit):
    """Every allocation of each call, made to fail in turn: MemoryError (or the OpenQASM
    reader's own "Insufficient memory"), the circuit as it was, and a run that works after."""
    refused = run_failure_program(allocation_failure_library, "allocation_failure_program.py",
                                  kind, limit)
    if kind == "native":
        # Each case met failures it had to refuse; a case that met none would test nothing.
        assert all(count > 0 for count in refused.values()), refused


@pytest.mark.parametrize("python_allocator", ["pymalloc", "malloc"])
def test_each_allocation_of_a_worker_that_prints_can_fail(allocation_failure_library,
                                                          python_allocator):
    """Each allocation of a backend's worker thread from a progress line on, made to fail in
    turn (worker_allocation_failure_program.py), with Python's small objects from its own
    allocator or, through malloc, failing in turn too: the job DONE as without the failure or
    ERROR saying why, its callback released on the worker or on the main thread, and the
    backend's next job DONE; never the end of the process."""
    env = dict(os.environ, LD_PRELOAD=allocation_failure_library, PYTHONMALLOC=python_allocator)
    run = run_child([sys.executable, os.path.join(TESTS, "worker_allocation_failure_program.py"),
                     str(SLOWDOWN), "print", "release"],
                    "the worker's allocations to fail in turn", 300, env=env)
    assert run.returncode == 0, run.stdout[-300:] + run.stderr[-3000:]
    report = json.loads(run.stdout.splitlines()[-1])
    # Each road met failures that ended its job in ERROR, and failures that it came through.
    assert all(0 < road["errors"] < road["trials"] for road in report.values()), report


# How long one class's sweep may take: a fraction of a second on an idle machine, far more on a
# busy one.
CLASS_SWEEP_TIMEOUT = 900


def sweep_class(allocation_failure_library, name, kinds):
    """Runs class_construction_failure_program.py for one class in a child interpreter; its
    report, or the failure with the last trial the child began."""
    env = dict(os.environ, LD_PRELOAD=allocation_failure_library, PYTHONHASHSEED="0")
    program = os.path.join(TESTS, "class_construction_failure_program.py")
    limit = hang_guard(CLASS_SWEEP_TIMEOUT)
    try:
        run = subprocess.run([sys.executable, program, name, *kinds], env=env,
                             capture_output=True, text=True, timeout=limit)
    except subprocess.TimeoutExpired as expired:
        began = (expired.stdout or b"").decode(errors="replace").splitlines()[-1:]
        return f"waited {limit} s for the sweep of {name} to end; it began {began}"
    lines = run.stdout.splitlines()
    if run.returncode != 0:
        return f"{name}: status {run.returncode} in the trial {lines[-1:]}: {run.stderr[-2000:]}"
    return json.loads(lines[-1])


def test_every_way_of_making_an_object_of_each_class_when_memory_runs_out(
        allocation_failure_library):
    """Every class of the module (found in its namespace), made and used in every way a program
    makes an object of it (called, derived from in Python, through a metaclass combined with
    abc.ABCMeta in either order or type.__new__, with an __init__ that skips its base's, with a
    second of the module's classes as a base, __new__ alone), its derived classes' attributes
    and bases set, its objects' __class__ set to another derived class, and dropped, alone or
    collected in one cycle with their objects, while each native and each Python allocation
    fails in turn: the object, MemoryError or the form's own TypeError, never the end of the
    process or another error; the class made constructs afterwards; dropping an object allocates
    nothing; a collected class leaves nothing."""
    kinds = ["native"]
    try:
        import _testcapi  # noqa: F401
        kinds.append("python")
    except ImportError:
        pass
    names = [name for name, value in vars(TavironLib).items() if isinstance(value, type)]
    with ThreadPoolExecutor(max_workers=os.cpu_count()) as pool:
        reports = dict(zip(names, pool.map(
            lambda name: sweep_class(allocation_failure_library, name, kinds), names)))
    failures = [report for report in reports.values() if isinstance(report, str)]
    assert not failures, "\n".join(failures)
    # Each class's construction met failures that it refused.
    assert all(report["refused"] > 0 for report in reports.values()), reports


FIRST_CALLS_CHILD = """
    import resource, threading, TavironLib as T

    def mapped():
        return int(open("/proc/self/statm").read().split()[0]) * 4096

    go = threading.Event()

    def first_calls():
        go.wait()
        try:
            small = T.QuantumCircuit(1, 1); small.x(0); small.measure(0, 0)
            print(T.BackendV2().run(small, shots=5, mode="sync").result().get_counts())
        except MemoryError as e:
            print("refused:", e)

    t = threading.Thread(target=first_calls); t.start()
    resource.setrlimit(resource.RLIMIT_AS, (mapped() + ({room} << 20), resource.RLIM_INFINITY))
    qc = T.QuantumCircuit(3, 3)
    size = qc.size()
    try:
        while True:
            for _ in range(10000):
                qc.h(0)
                size += 1
    except MemoryError as e:
        print("MemoryError")
    assert qc.size() == size, (qc.size(), size)
    go.set(); t.join()
    print("END")
    """


@pytest.mark.parametrize("room", range(20, 420, 20))
def test_gate_calls_until_memory_runs_out_then_a_threads_first_calls(room):
    """Gate calls until memory runs out, while a second thread waits to make its first calls
    into the module: the failing call leaves the circuit as it was, the thread's calls raise
    MemoryError or work, and the program ends with status 0 after its last line."""
    run = run_child([sys.executable, "-c", textwrap.dedent(FIRST_CALLS_CHILD.format(room=room))],
                    f"a child's gate calls and first calls in {room} MB", 300)
    assert run.returncode == 0, run.stdout[-1000:] + run.stderr[-3000:]
    lines = run.stdout.splitlines()
    assert lines[0] == "MemoryError" and lines[-1] == "END", lines
    assert lines[1] == "{'1': 5}" or lines[1].startswith("refused:"), lines


@pytest.mark.parametrize("kind, limit", [("native", 5000), ("python", 80)])
def test_calls_that_match_no_overload_or_pass_keywords(allocation_failure_library, kind, limit):
    """Every function and method called with arguments that match no overload, and with its
    parameters by keyword, while each allocation of the call fails in turn: MemoryError or
    the call's own TypeError, never the end of the process."""
    report = run_failure_program(allocation_failure_library, "call_dispatch_failure_program.py",
                                 kind, limit)
    assert report["calls"] > 300 and report["refused"] > 0, report


KEYWORD_CALLS_CHILD = """
    import os, resource, sys, TavironLib as T

    def mapped():
        return int(open("/proc/self/statm").read().split()[0]) * 4096

    TEXT = 'OPENQASM 2.0;\\ninclude "qelib1.inc";\\nqreg q[2];\\ncreg c[2];\\nh q[0];\\n'
    sys.stdout = open(os.devnull, "w")  # draw prints
    backend = T.BackendV2()
    calls = [
        lambda qc: qc.h(0, label="x"),
        lambda qc: qc.qasm(formatted=False),
        lambda qc: T.qasm2().loads(TEXT, strict=False),
        lambda qc: qc.draw(fold=-1, reverse_bits=True),
        lambda qc: backend.run(qc, shots=20, mode="sync", quiet=True),
    ]
    resource.setrlimit(resource.RLIMIT_AS, (mapped() + ({room} << 20), resource.RLIM_INFINITY))
    hold = []
    try:
        while True:
            hold.append({{}})
    except MemoryError:
        pass
    done = refused = 0
    for i in range(2000):
        if i % 20 == 0:
            del hold[-50:]  # a little room now and then
        try:
            try:
                calls[i % len(calls)](T.QuantumCircuit(2, 2))
                done += 1
            except RuntimeError as e:  # the drawer's own refusal
                assert e.args == ("Error allocating memory in depth",), e
                refused += 1
        # from the call, or from making the RuntimeError's object as its handler is
        # entered (CPython 3.9 makes it only then)
        except MemoryError:
            refused += 1
    del hold
    sys.stdout = sys.__stdout__
    print("END", done, refused)
    """


@pytest.mark.parametrize("room", [16, 24, 32, 48, 64])
def test_keyword_calls_once_memory_has_run_out(room):
    """Keyword calls of several methods after the program filled its memory to the limit,
    freeing a little now and then: each call works or raises MemoryError, and the program ends
    with status 0 after its last line, run after run."""
    for _ in range(4):
        run = run_child(
            [sys.executable, "-c", textwrap.dedent(KEYWORD_CALLS_CHILD.format(room=room))],
            f"a child's keyword calls in {room} MB", 300)
        assert run.returncode == 0, run.stdout[-1000:] + run.stderr[-3000:]
        assert run.stdout.splitlines()[-1].startswith("END "), run.stdout[-1000:]
