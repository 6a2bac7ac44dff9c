"""Times os.fork in a process whose other Python threads keep busy.

A fork's hook of the module takes the linear algebra library's holds, and
lets the interpreter lock go only while it must wait for an opening of the
library or a call into it. A hook that let the lock go on every fork would
hand it to a busy thread, and the fork would then wait for that thread to
give it back (up to the switch interval, 5 ms, each time). Each case runs in
a child interpreter of its own: 2 or 4 threads spin in Python loops while the
main thread forks again and again (each child exits at once), with no module
at all, with the module only imported, and with the library opened (a run that
decomposed through it first). The table gives the median and 95th percentile
of a fork's time in the parent, and the share of forks that took over 5 ms.
It is a wall-clock measurement: run it on an idle machine (the load averages
are printed first).

    python bench/fork_latency.py                    # 2 and 4 threads, 400 forks each
    python bench/fork_latency.py --threads 2 --forks 1000

The interpreter that runs it runs the cases, with the module it imports.
"""

import argparse
import os
import statistics
import subprocess
import sys

SETUPS = {
    "no module": "",
    "module imported": "import TavironLib",
    "library open": """
import TavironLib as tl
qc = tl.QuantumCircuit(10, 10)
for layer in range(10):
    for q in range(10):
        qc.ry(0.3 + 0.1 * q + 0.2 * layer, q)
    for q in range(layer % 2, 9, 2):
        qc.cx(q, q + 1)
tl.BackendV2().run(qc, shots=1, mode="sync").result()
with open("/proc/self/maps") as maps:
    if "openblas" not in maps.read():
        sys.exit("the run did not open the linear algebra library")
""",
}

PROGRAM = """
import os, sys, threading, time, warnings
warnings.filterwarnings("ignore", "This process .* is multi-threaded", DeprecationWarning)
SETUP
threads, forks = int(sys.argv[1]), int(sys.argv[2])
stop = False

def spin():
    while not stop:
        pass

for _ in range(threads):
    threading.Thread(target=spin, daemon=True).start()
time.sleep(0.2)
times = []
for _ in range(forks):
    start = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        os._exit(0)
    times.append((time.perf_counter() - start) * 1e3)
    os.waitpid(pid, 0)
    time.sleep(0.01)
stop = True
print(" ".join(f"{t:.4f}" for t in times))
"""


def fork_times(setup, threads, forks):
    """The milliseconds that each fork took in the parent."""
    done = subprocess.run([sys.executable, "-c", PROGRAM.replace("SETUP", setup), str(threads),
                           str(forks)], capture_output=True, text=True, check=False, timeout=600)
    if done.returncode != 0:
        sys.exit(f"the case failed: {done.stderr[-2000:]}")
    return [float(t) for t in done.stdout.split()]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--threads", type=int, nargs="+", default=[2, 4])
    parser.add_argument("--forks", type=int, default=400)
    args = parser.parse_args()
    print("python %s, load averages %.2f %.2f %.2f" % ((sys.version.split()[0],) + os.getloadavg()))
    print(f"{'busy threads':>12}  {'case':<16} {'median ms':>9} {'p95 ms':>8} {'> 5 ms':>7}")
    for threads in args.threads:
        for case, setup in SETUPS.items():
            times = sorted(fork_times(setup, threads, args.forks))
            p95 = times[min(len(times) - 1, int(0.95 * len(times)))]
            over = 100 * sum(t > 5 for t in times) / len(times)
            print(f"{threads:>12}  {case:<16} {statistics.median(times):>9.2f} {p95:>8.2f} "
                  f"{over:>6.1f}%")


if __name__ == "__main__":
    main()
