"""A program whose address-space limit drops, to a little above what it maps, while runs start on
every kind of thread: six queued jobs on one backend (its worker, and the shot threads) and six
synchronous runs in a second Python thread on another backend. The twelve circuits are brickworks
of 4 to 18 qubits, most measured and reset part way so that their shots run on the shot threads,
wide enough that their splits call the linear algebra library from several threads at once.
Whatever runs out of memory on the way ends in MemoryError or a job in ERROR; with the limit
lifted, a small run then works. The program prints one line of JSON last.

Run as `python library_room_program.py SEED ROOM_MB [PROCESSORS]`: the seed chooses the circuits
and when, within half a second, the limit drops to the mapped size plus ROOM_MB; PROCESSORS, when
given, narrows the processors the program may run on first."""

import json
import os
import random
import resource
import sys
import threading
import time

import TavironLib as tl

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from brickwork_circuits import bell_circuit, ry_cx_brickwork  # noqa: E402


def mapped():
    return int(open("/proc/self/statm").read().split()[0]) * os.sysconf("SC_PAGE_SIZE")


def circuits(rng):
    made = []
    for _ in range(12):
        qubits = rng.randint(4, 18)
        layers = rng.randint(qubits, 3 * qubits)
        reset_layer = rng.randint(layers // 4, layers // 2) if rng.random() < 0.6 else None
        made.append((ry_cx_brickwork(qubits, layers, reset_layer), rng.randint(8, 40)))
    return made


def main():
    seed, room = int(sys.argv[1]), int(sys.argv[2]) << 20
    if len(sys.argv) > 3:
        allowed = sorted(os.sched_getaffinity(0))
        os.sched_setaffinity(0, allowed[:int(sys.argv[3])])
    rng = random.Random(seed)
    work = circuits(rng)
    delay = rng.uniform(0, 0.5)
    queued_backend, sync_backend = tl.BackendV2(), tl.BackendV2()
    outcome = {"done": 0, "error": 0, "memory error": 0}

    def run_sync():
        for qc, shots in work[6:]:
            try:
                sync_backend.run(qc, shots=shots, mode="sync").result()
                outcome["done"] += 1
            except MemoryError:
                outcome["memory error"] += 1

    start = time.monotonic()
    jobs = []
    for qc, shots in work[:6]:
        try:
            jobs.append(queued_backend.run(qc, shots=shots))
        except MemoryError:
            outcome["memory error"] += 1
    thread = threading.Thread(target=run_sync)
    thread.start()
    time.sleep(max(0.0, delay - (time.monotonic() - start)))
    resource.setrlimit(resource.RLIMIT_AS, (mapped() + room, resource.RLIM_INFINITY))
    for job in jobs:
        while job.status() not in (tl.JobStatus.DONE, tl.JobStatus.ERROR):
            time.sleep(0.01)
        outcome["done" if job.status() == tl.JobStatus.DONE else "error"] += 1
    thread.join()
    resource.setrlimit(resource.RLIMIT_AS, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))
    counts = sync_backend.run(bell_circuit(), shots=200, mode="sync").result().get_counts()
    outcome["small run"] = sorted(counts) == ["00", "11"] and sum(counts.values()) == 200
    print(json.dumps(outcome), flush=True)


if __name__ == "__main__":
    main()
