"""Makes each allocation of a module call fail in turn, in this interpreter, and checks that
every failure ends in MemoryError with the objects the call works on as they were, and that
the module works afterwards. Run by test_out_of_memory_calls.py in a child interpreter, with
allocation_failure.so preloaded; prints one line of JSON: the cases and their counts.

Two kinds of failure: "native" fails the n-th allocation of the C library's allocator made by
this thread (what the module's C++ code, its run time and the binding library use), "python"
fails the n-th allocation of Python's allocators (instances, lists, strings), through
_testcapi.set_nomemory (allocation_failure_hooks.py).
"""

import json
import os
import sys

import TavironLib as tl
from allocation_failure_hooks import arm, disarm

QASM = 'OPENQASM 2.0;\ninclude "qelib1.inc";\nqreg q[2];\ncreg c[2];\nh q[0];\ncx q[0], q[1];\n' \
       'gate g(theta) a, b { rz(theta) a; cx a, b; }\ng(0.5) q[1], q[0];\nmeasure q[0] -> c[0];\n'


def circuit():
    qc = tl.QuantumCircuit(4, 4)
    qc.h(0)
    qc.cx(0, 1)
    qc.ccx(0, 1, 2)
    qc.measure(3, 3)
    return qc


def state_of(qc):
    return qc.size(), qc.depth(), qc.qasm()


def gate_case(call):
    """A call on a circuit: on failure, the circuit is as it was."""
    def setup():
        return circuit()
    return setup, call, state_of


def condition_case(condition):
    """c_if on a gate handle: on failure, the circuit is as it was."""
    def setup():
        creg = tl.ClassicalRegister(2, "c")
        qc = tl.QuantumCircuit(tl.QuantumRegister(2, "q"), creg)
        qc.h(0)
        return qc, qc.x(1), creg
    return setup, (lambda made: condition(made[1], made[2])), (lambda made: state_of(made[0]))


DEVNULL = open(os.devnull, "w")


def quietly(method, **kwargs):
    """Calls a method that prints, with its output thrown away."""
    stdout, sys.stdout = sys.stdout, DEVNULL
    try:
        return method(**kwargs)
    finally:
        sys.stdout = stdout


def constructor_case(make):
    return (lambda: None), (lambda _: make()), (lambda _: None)


def is_refusal(error):
    """Whether a call's exception is the refusal of memory that ran out: MemoryError, the
    OpenQASM reader's own error for a record it could not allocate, the depth counters' and the
    drawer's own error, or the readout of a job whose engine state could not be made, which
    ended in ERROR."""
    text = str(error)
    return isinstance(error, MemoryError) or (isinstance(error, RuntimeError) and (
        text.startswith("Error Insufficient memory in line") or
        text == "Error allocating memory in depth" or
        (text.startswith("The simulation of ") and " qubits ran out of memory, set by " in text)))


BACKEND = tl.BackendV2()
BELL = tl.QuantumCircuit(2, 2)
BELL.h(0)
BELL.cx(0, 1)
BELL.measure(0, 0)
BELL.measure(1, 1)

CASES = {
    "h": gate_case(lambda qc: qc.h(2)),
    "cx": gate_case(lambda qc: qc.cx(2, 3)),
    "u": gate_case(lambda qc: qc.u(0.1, 0.2, 0.3, 1)),
    "rz on a list": gate_case(lambda qc: qc.rz(0.5, [0, 1, 2])),
    "mcx": gate_case(lambda qc: qc.mcx([0, 1, 2], 3)),
    "measure": gate_case(lambda qc: qc.measure(2, 2)),
    "barrier": gate_case(lambda qc: qc.barrier()),
    "reset": gate_case(lambda qc: qc.reset(1)),
    "c_if on a bit": condition_case(lambda gate, creg: gate.c_if(0, 1)),
    "c_if on a register": condition_case(lambda gate, creg: gate.c_if(creg, 2)),
    "compose": gate_case(lambda qc: qc.compose(circuit())),
    "append": gate_case(lambda qc: qc.append(circuit(), [3, 2, 1, 0], [0, 1, 2, 3])),
    "qasm": gate_case(lambda qc: qc.qasm()),
    # Keyword arguments: the binding library copies the keywords that it consumes.
    "h with a label": gate_case(lambda qc: qc.h(2, label="x")),
    "qasm unformatted": gate_case(lambda qc: qc.qasm(formatted=False)),
    "qasm formatted": gate_case(lambda qc: quietly(qc.qasm, formatted=True)),
    "qasm to a file": gate_case(lambda qc: qc.qasm(filename=os.devnull)),
    "draw": gate_case(lambda qc: quietly(qc.draw, fold=-1, reverse_bits=True)),
    "qasm2 loads, not strict": constructor_case(lambda: tl.qasm2().loads(QASM, strict=False)),
    "clear": gate_case(lambda qc: qc.clear()),
    "QuantumCircuit": constructor_case(lambda: tl.QuantumCircuit(3, 2)),
    "QuantumCircuit of registers": constructor_case(
        lambda: tl.QuantumCircuit(tl.QuantumRegister(2, "q"), tl.ClassicalRegister(2, "c"))),
    "QuantumRegister": constructor_case(lambda: tl.QuantumRegister(3, "r")),
    "HGate": constructor_case(tl.HGate),
    "JobStatus": constructor_case(lambda: tl.JobStatus(5)),
    "qasm2 loads": constructor_case(lambda: tl.qasm2().loads(QASM)),
    "BackendV2": constructor_case(tl.BackendV2),
    "sync run": constructor_case(
        lambda: BACKEND.run(BELL, shots=20, mode="sync").result().get_counts()),
    "readouts": constructor_case(
        lambda: BACKEND.run(BELL, shots=1, mode="sync").result().get_statevector()),
}


def run_case(name, kind, limit):
    """Fails allocation 1, 2, ... of the call until a call makes fewer allocations than that
    (native), or up to `limit` (python). Returns how many calls raised MemoryError."""
    setup, call, state = CASES[name]
    refused = 0
    for n in range(1, limit + 1):
        target = setup()
        before = state(target)
        arm(kind, n)
        try:
            call(target)
            error = None
        except Exception as raised:  # anything but a refusal is a failure of the test
            error = raised
        finally:
            reached = disarm(kind)
        if error is not None and not is_refusal(error):
            raise AssertionError(f"{name}, {kind} allocation {n}: {type(error).__name__}: {error}")
        if error is not None:
            refused += 1
            after = state(target)
            if after != before:
                raise AssertionError(f"{name}, {kind} allocation {n}: the call failed "
                                     f"({error}) and left {after!r} instead of {before!r}")
        if reached is False:
            break
    return refused


def main():
    kind, limit = sys.argv[1], int(sys.argv[2])
    names = sys.argv[3:] or list(CASES)
    report = {}
    for name in names:
        report[name] = run_case(name, kind, limit)
    # The module still works.
    counts = BACKEND.run(BELL, shots=100, mode="sync").result().get_counts()
    assert sorted(counts) == ["00", "11"] and sum(counts.values()) == 100, counts
    print(json.dumps(report))


if __name__ == "__main__":
    main()
