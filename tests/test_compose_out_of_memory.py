"""A circuit composed with itself doubles its records on every call. Under a lowered address-space
limit, compose and append are refused with MemoryError saying what the copy needs before it is
made, so the circuit stays as it was and the process goes on: a small composition and a small run
work afterwards. Each case runs in a child interpreter, twice."""

import json
import re
import sys
import textwrap

import pytest

from hang_guard import run_child
from test_out_of_memory_runs import UNDER_ADDRESS_SANITIZER

pytestmark = pytest.mark.skipif(
    UNDER_ADDRESS_SANITIZER, reason="an address-space limit means nothing under AddressSanitizer")

CHILD = """
    import json, re, resource, sys, TavironLib as tl
    operation, room = sys.argv[1], int(sys.argv[2])

    def mapped():
        return int(open("/proc/self/statm").read().split()[0]) * 4096

    def numbers(text):
        # The counter's numbers that the composites of "grow" were given.
        return [int(n) for n in re.findall(r"^gate grow(\\d+) ", text, re.M)]

    small = tl.QuantumCircuit(2, 2)
    small.h(0)
    small.cx(0, 1)
    small.measure(0, 0)
    small.measure(1, 1)
    backend = tl.BackendV2()
    backend.run(small, shots=10, mode="sync").result()
    qc = tl.QuantumCircuit(3, 3, "grow")
    qc.h(0)
    resource.setrlimit(resource.RLIMIT_AS, (mapped() + (room << 20), resource.RLIM_INFINITY))
    outcome = {"calls": 0}
    while True:
        size, text = qc.size(), qc.qasm()
        try:
            if operation == "compose":
                qc.compose(qc)
            else:
                qc.append(qc, [0, 1, 2], [0, 1, 2])
            outcome["calls"] += 1
        except MemoryError as error:
            outcome["refused"] = str(error)
            break
    after = qc.qasm()
    outcome["unchanged"] = qc.size() == size and after == text
    # The next composite given a number takes the one the refused call would have taken.
    part = tl.QuantumCircuit(3, 3, "grow")
    part.x(1)
    qc.compose(part)
    grown = qc.qasm()
    outcome["small compose"] = (qc.size() == size + 1 and
                                max(numbers(grown)) == max(numbers(text)) + 1)
    # Enough shots that both outcomes show (ten gave one outcome alone once in 512 runs).
    counts = backend.run(small, shots=200, mode="sync").result().get_counts()
    outcome["small run"] = sorted(counts) == ["00", "11"] and sum(counts.values()) == 200
    print(json.dumps(outcome))
    """

REFUSED = (r"A composition of circuit grow with (\d+) records needs [\d.]+ (MB|GB), more than "
           r"the [\d.]+ MB \(the room left under the address-space limit\) that this machine "
           r"can give")


# Each room leaves some after the last composition admitted, so that the readouts and the small
# run after the refusal have memory to work in.
@pytest.mark.parametrize("room", [300, 600, 1200])
@pytest.mark.parametrize("operation", ["compose", "append"])
def test_a_composition_the_process_cannot_hold_is_refused_and_changes_nothing(operation, room):
    for _ in range(2):
        child = run_child([sys.executable, "-c", textwrap.dedent(CHILD), operation, str(room)],
                          f"a child to {operation} a circuit with itself in {room} MB", 600)
        assert child.returncode == 0, child.stderr[-2000:]
        outcome = json.loads(child.stdout.splitlines()[-1])
        refused = re.fullmatch(REFUSED, outcome["refused"])
        assert refused, outcome
        # After n calls the circuit holds 2^(n+1) - 1 records at every depth, all of which the
        # refused call would have copied.
        assert int(refused.group(1)) == 2 ** (outcome["calls"] + 1) - 1, outcome
        assert outcome["calls"] >= 15, outcome
        assert outcome["unchanged"] and outcome["small compose"] and outcome["small run"], outcome
