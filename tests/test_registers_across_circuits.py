"""A circuit keeps its own registers. A register object given to a circuit's
method (a gate method, reset, barrier, c_if) stands for that register at its
place in that circuit; building another circuit from the same object, or
releasing it, changes nothing in a circuit built before. Only the integer
items reg[i] follow the object into the circuit built from it last."""

import gc

import pytest

import TavironLib as tl
from circuit_reference import X, assert_state, controlled, evolve, run_sync, ry

SHOTS = 20


def conditioned_circuit():
    """q (2 qubits), then a (bit 0) and c (bit 1). Bit 1 is measured 1, so x
    on qubit 1 runs under c == 1, and bit 0 reads 1: every shot gives '11'.
    Tested on bit 0 instead, the condition would fail: '10'."""
    qr = tl.QuantumRegister(2, "q")
    a = tl.ClassicalRegister(1, "a")
    c = tl.ClassicalRegister(1, "c")
    qc = tl.QuantumCircuit(qr, a, c)
    qc.x(0)
    qc.measure(0, 1)
    qc.x(1).c_if(c, 1)
    qc.measure(1, 0)
    return qc, [c]


def counts(qc):
    return run_sync(qc, SHOTS).get_counts()


def drawing(qc, capsys):
    qc.draw()
    return capsys.readouterr().out


def build_another_circuit(held):
    # c becomes bit 0 of a circuit of its own.
    tl.QuantumCircuit(tl.QuantumRegister(1, "r"), held[0])
    assert held[0][0] == 0


def release(held):
    held.clear()
    gc.collect()


@pytest.mark.parametrize("afterwards", [
    build_another_circuit,
    release,
    lambda held: (build_another_circuit(held), release(held)),
], ids=["another circuit", "released", "another circuit, then released"])
def test_a_register_condition_keeps_testing_the_bits_it_named(afterwards, capsys):
    qc, held = conditioned_circuit()
    assert counts(qc) == {"11": SHOTS}
    text = qc.qasm()
    drawn = drawing(qc, capsys)
    assert "if (c == 1) x q[1];" in text

    afterwards(held)

    assert counts(qc) == {"11": SHOTS}
    assert qc.qasm() == text
    assert drawing(qc, capsys) == drawn
    assert counts(tl.qasm2().loads(text)) == {"11": SHOTS}
    # A composite of the circuit keeps the condition's bits too.
    outer = tl.QuantumCircuit(tl.QuantumRegister(2, "q"), tl.ClassicalRegister(2, "k"))
    outer.compose(qc)
    assert counts(outer) == {"11": SHOTS}


def test_c_if_after_another_circuit_names_the_bits_of_the_handles_circuit():
    qr = tl.QuantumRegister(2, "q")
    a = tl.ClassicalRegister(1, "a")
    c = tl.ClassicalRegister(1, "c")
    qc = tl.QuantumCircuit(qr, a, c)
    tl.QuantumCircuit(tl.QuantumRegister(1, "r"), c)   # c now shows bit 0
    qc.x(0)
    qc.measure(0, 1)
    qc.x(1).c_if(c, 1)                                  # still c of qc: bit 1
    qc.measure(1, 0)
    assert counts(qc) == {"11": SHOTS}


def moved_register(cls):
    """A circuit of q (qubit 0) and s (qubit 1, named w, of class cls); then
    another circuit is built from s alone, so the object s shows qubit 0."""
    q, s = tl.QuantumRegister(1, "q"), cls(1, "w")
    qc = tl.QuantumCircuit(q, s, tl.ClassicalRegister(2, "c"))
    tl.QuantumCircuit(s)
    assert s[0] == 0
    return qc, s


# Each form is given the register s (the circuit's qubit 1) after s moved;
# `ops` is what it does on the dense reference of the circuit's two qubits.
FORMS = [
    ("by position", lambda qc, s: qc.x(s), [(X, [1])]),
    ("as the qubits of a rotation", lambda qc, s: qc.ry(0.7, s), [(ry(0.7), [1])]),
    ("as controls", lambda qc, s: (qc.x(1), qc.mcx(s, 0)), [(X, [1]), (controlled(X), [1, 0])]),
    ("to reset", lambda qc, s: (qc.x(1), qc.reset(s)), []),
    # An item is a plain integer: the index in the circuit built from s last.
    ("an item", lambda qc, s: qc.x(s[0]), [(X, [0])]),
]
CASES = [(cls, *form) for cls in (tl.QuantumRegister, tl.AncillaRegister) for form in FORMS]
CASES.append((tl.QuantumRegister, "as the qr keyword", lambda qc, s: qc.x(qr=s), [(X, [1])]))


@pytest.mark.parametrize("cls, form, apply, ops", CASES,
                         ids=[f"{c[0].__name__}, {c[1]}" for c in CASES])
def test_a_register_operand_acts_where_the_circuit_placed_it(cls, form, apply, ops):
    qc, s = moved_register(cls)
    apply(qc, s)
    assert_state(qc, evolve(2, ops))


@pytest.mark.parametrize("cls", [tl.QuantumRegister, tl.AncillaRegister])
def test_a_barrier_on_a_register_lines_up_the_circuits_own_qubits(cls):
    qc, s = moved_register(cls)
    assert qc.barrier(s) == 0
    assert qc.qasm().endswith("// Instructions\nbarrier w[0];\n")
