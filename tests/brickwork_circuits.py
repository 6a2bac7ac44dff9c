"""Circuits that the tests run in child interpreters, built without numpy, so that a child's
threads and memory are the module's own."""

import TavironLib


def bell_circuit():
    """The Bell request: H on qubit 0, CX from 0 to 1, both qubits measured."""
    qc = TavironLib.QuantumCircuit(2, 2)
    qc.h(0)
    qc.cx(0, 1)
    qc.measure(0, 0)
    qc.measure(1, 1)
    return qc


def ry_cx_brickwork(n, layers, reset_layer=None):
    """n qubits entangled by layers of ry on every qubit and cx on alternate neighbours, then all
    measured; with reset_layer, qubit 0 is measured and reset after that layer, so that the
    shots run one by one."""
    qc = TavironLib.QuantumCircuit(n, n)
    for layer in range(layers):
        for q in range(n):
            qc.ry(0.3 + 0.1 * layer + 0.01 * q, q)
        for q in range(layer % 2, n - 1, 2):
            qc.cx(q, q + 1)
        if layer == reset_layer:
            qc.measure(0, 0)
            qc.reset(0)
    for q in range(n):
        qc.measure(q, q)
    return qc


def brickwork_there_and_back(n, layers):
    """Qubit 0 measured and reset first, so that the shots run one by one; then the layers of
    ry_cx_brickwork and the same layers undone in reverse order, and every qubit measured: each
    shot entangles the qubits as the brickwork does and reads all zeros."""
    qc = TavironLib.QuantumCircuit(n, n)
    qc.measure(0, 0)
    qc.reset(0)
    angles = [[0.3 + 0.1 * layer + 0.01 * q for q in range(n)] for layer in range(layers)]
    for layer in range(layers):
        for q in range(n):
            qc.ry(angles[layer][q], q)
        for q in range(layer % 2, n - 1, 2):
            qc.cx(q, q + 1)
    for layer in reversed(range(layers)):
        for q in range(layer % 2, n - 1, 2):
            qc.cx(q, q + 1)
        for q in range(n):
            qc.ry(-angles[layer][q], q)
    for q in range(n):
        qc.measure(q, q)
    return qc
