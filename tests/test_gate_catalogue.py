"""Every gate of the catalogue that a method appends, walked from the gate
index that the C++ tests keep current (src/circuit/gate_index.txt): the
method exists on QuantumCircuit, takes the catalogue's parameters and
qubits, returns the catalogue's handle class and appends one record (the C++
tests check that the method appends its own gate)."""

import re

import pytest

import TavironLib as tl
from gate_index import catalogue_lines

LINE = re.compile(r"gate (\d+) (\S+) \S+: QuantumCircuit::(\w+)\( "
                  r"returns (?:class (\w+)|no handle); (\d+) qubits, (\d+) parameters; "
                  r"OpenQASM (\w+)$")


def catalogue_methods():
    rows = []
    for line in catalogue_lines():
        if line.endswith(": no method"):
            continue
        match = LINE.match(line)
        assert match, line
        number, name, method, handle, qubits, parameters, word = match.groups()
        rows.append(pytest.param(method, handle, int(qubits), int(parameters), word,
                                 id=f"{number}-{name}"))
    return rows


ROWS = catalogue_methods()


def test_the_index_names_the_methods_of_the_catalogue():
    assert {row.values[0] for row in ROWS} >= {"h", "cx", "iswap", "measure", "reset", "barrier"}


@pytest.mark.parametrize("method, handle, qubits, parameters, word", ROWS)
def test_each_catalogue_method_appends_its_gate(method, handle, qubits, parameters, word):
    assert hasattr(tl.QuantumCircuit, method), f"QuantumCircuit.{method} is missing"
    qc = tl.QuantumCircuit(max(qubits, 1) + 1, 1)
    angles = [0.25 * (k + 1) for k in range(parameters)]
    result = getattr(qc, method)(*angles, *range(qubits))
    if handle is None:
        assert not isinstance(result, tl.Gate)
    else:
        # The Python spelling of a class may differ in case (RVGate is RvGate).
        assert isinstance(result, tl.Gate)
        assert type(result).__name__.lower() == handle.lower()
    # size() counts every record but barriers.
    assert qc.size() == (0 if word == "barrier" else 1)
