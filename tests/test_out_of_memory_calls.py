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

import pytest

# Loaded here, so that the run time of a sanitizer it was built with shows in the maps below.
import TavironLib  # noqa: F401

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


@pytest.mark.parametrize("kind, limit", [("native", 5000), ("python", 400)])
def test_each_allocation_of_a_call_can_fail(allocation_failure_library, kind, limit):
    """Every allocation of each call, made to fail in turn: MemoryError (or the OpenQASM
    reader's own "Insufficient memory"), the circuit as it was, and a run that works after."""
    if kind == "python":
        pytest.importorskip("_testcapi", reason="needs CPython's _testcapi.set_nomemory")
    env = dict(os.environ, LD_PRELOAD=allocation_failure_library)
    run = subprocess.run([sys.executable, os.path.join(TESTS, "allocation_failure_program.py"),
                          kind, str(limit)], env=env, capture_output=True, text=True, timeout=900)
    assert run.returncode == 0, run.stdout[-2000:] + run.stderr[-3000:]
    refused = json.loads(run.stdout.splitlines()[-1])
    if kind == "native":
        # Each case met failures it had to refuse; a case that met none would test nothing.
        assert all(count > 0 for count in refused.values()), refused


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
    run = subprocess.run([sys.executable, "-c", textwrap.dedent(FIRST_CALLS_CHILD.format(room=room))],
                         capture_output=True, text=True, timeout=300)
    assert run.returncode == 0, run.stdout[-1000:] + run.stderr[-3000:]
    lines = run.stdout.splitlines()
    assert lines[0] == "MemoryError" and lines[-1] == "END", lines
    assert lines[1] == "{'1': 5}" or lines[1].startswith("refused:"), lines
