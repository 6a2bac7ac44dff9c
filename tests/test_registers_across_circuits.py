"""A circuit keeps its own registers. A register condition tests the bits
that the register stands for in the circuit; building another circuit from
the same object, or releasing it, changes nothing in a circuit built before."""

import gc

import pytest

import TavironLib as tl
from circuit_reference import run_sync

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
