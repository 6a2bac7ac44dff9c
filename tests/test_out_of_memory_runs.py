"""Runs that exhaust the memory the process may take end in MemoryError (sync) or in a job in
ERROR whose readouts say why (async), never in the end of the process; the backend then runs a
small circuit as before. Each case runs in a child interpreter under a lowered address-space
limit, a few times over, since where the memory runs out differs from run to run."""

import json
import os
import re
import subprocess
import sys
import textwrap

import pytest

TESTS = os.path.dirname(os.path.abspath(__file__))

CHILD = """
    import json, resource, sys, time, TavironLib as tl
    sys.path.insert(0, sys.argv[3])
    from circuit_reference import bell_circuit, ry_cx_brickwork

    per_shot, mode = sys.argv[1] == "per shot", sys.argv[2]

    def mapped():
        return int(open("/proc/self/statm").read().split()[0]) * 4096

    # Entangles 40 qubits far beyond what the limit leaves room for.
    qc = ry_cx_brickwork(40, 60, 30 if per_shot else None)
    small = bell_circuit()
    backend = tl.BackendV2()
    backend.run(small, shots=10, mode="sync").result()
    resource.setrlimit(resource.RLIMIT_AS, (mapped() + (500 << 20), resource.RLIM_INFINITY))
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

RAN_OUT = (r"The simulation of 40 qubits ran out of memory, with [\d.]+ (MB|GB) left "
           r"\(the room left under the address-space limit\)")
BUFFER_REFUSED = (r"The buffer of the linear algebra library needs [\d.]+ MB, more than the "
                  r"[\d.]+ MB \(the room left under the address-space limit\) that this "
                  r"machine can give")
EXPECTED_ENDING = {
    "sync": ("memory error", ""),
    "async": ("reason", "The job failed: "),
}


@pytest.mark.parametrize("path", ["per shot", "sampled"])
@pytest.mark.parametrize("mode", ["sync", "async"])
def test_a_run_that_runs_out_of_memory_fails_cleanly_and_the_backend_stays_usable(path, mode):
    key, prefix = EXPECTED_ENDING[mode]
    for _ in range(2):
        run = subprocess.run([sys.executable, "-c", textwrap.dedent(CHILD), path, mode, TESTS],
                             capture_output=True, text=True, timeout=900)
        assert run.returncode == 0, run.stderr[-2000:]
        outcome = json.loads(run.stdout.splitlines()[-1])
        if mode == "async":
            assert outcome["status"] == "JobStatus.ERROR", outcome
        assert re.fullmatch(re.escape(prefix) + "(" + RAN_OUT + "|" + BUFFER_REFUSED + ")",
                            outcome[key]), outcome
        assert outcome["small run"], outcome
