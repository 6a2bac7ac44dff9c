"""Times what a synchronous run pays for reading its circuit privately.

A run reads the records that only the circuit's list holds where they stand,
and copies the records that a gate handle still holds (a handle can change
its record while the run goes on). So the same 1000-gate circuit, run with
one shot, pays for a copy of every record when the program keeps every
handle, and only for a list of references when it drops them. Both are
timed in turns, many times each; the table gives the medians and what the
copy of every record adds to the run, (copied - shared) / shared. The cost
of the list of references alone is timed by bench/simulator_bench.cc
("snapshot").

    python bench/run_copy_cost.py                    # 2, 3, 5 and 8 qubits
    python bench/run_copy_cost.py --qubits 2 3 --runs 3001
"""

import argparse
import statistics
import time

import TavironLib as T


def build(qubits, gates, keep):
    """A circuit of `gates` one- and two-qubit gates on `qubits` qubits,
    measured at the end; keep collects the handles when it is a list."""
    qc = T.QuantumCircuit(qubits, qubits)
    calls = [
        lambda l: qc.rx(0.3, l % qubits),
        lambda l: qc.h((l + 1) % qubits),
        lambda l: qc.rxx(0.2, l % qubits, (l + 1) % qubits),
        lambda l: qc.u(0.1, 0.2, 0.3, (l + 2) % qubits),
    ]
    for l in range(gates - qubits):
        handle = calls[l % len(calls)](l)
        if keep is not None:
            keep.append(handle)
    for q in range(qubits):
        qc.measure(q, q)
    return qc


def time_runs(backend, circuits, runs):
    """Median seconds of run(qc, shots=1, mode="sync").result() per circuit,
    the circuits taken in turns so that both see the same machine load."""
    times = [[] for _ in circuits]
    for _ in range(runs):
        for k, qc in enumerate(circuits):
            start = time.perf_counter()
            backend.run(qc, shots=1, mode="sync").result()
            times[k].append(time.perf_counter() - start)
    return [statistics.median(t) for t in times]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--qubits", type=int, nargs="+", default=[2, 3, 5, 8])
    parser.add_argument("--gates", type=int, default=1000)
    parser.add_argument("--runs", type=int, default=1001)
    args = parser.parse_args()
    backend = T.BackendV2()
    print(f"{'qubits':>6} {'shared us':>10} {'copied us':>10} {'copy share':>10}")
    for n in args.qubits:
        handles = []
        shared = build(n, args.gates, None)
        copied = build(n, args.gates, handles)
        time_runs(backend, [shared, copied], 20)  # warm-up
        t_shared, t_copied = time_runs(backend, [shared, copied], args.runs)
        share = (t_copied - t_shared) / t_shared
        print(f"{n:>6} {t_shared * 1e6:>10.1f} {t_copied * 1e6:>10.1f} {share * 100:>9.1f}%")


if __name__ == "__main__":
    main()
