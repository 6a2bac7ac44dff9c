"""The gate index that the C++ tests keep current (src/circuit/gate_index.txt,
rewritten by circuit_tests with TAVIRON_WRITE_GATE_INDEX=1): what the gate
tables generate, for the tests that compare the module with it."""

import pathlib

INDEX = pathlib.Path(__file__).resolve().parent.parent / "src" / "circuit" / "gate_index.txt"


def index_lines():
    return INDEX.read_text().splitlines()


def catalogue_lines():
    """One line a catalogue entry, in catalogue order."""
    return [line for line in index_lines() if line.startswith("gate ")]


def bound_gate_methods():
    """The Python names of the gate methods that the tables bind on
    QuantumCircuit, in binding order."""
    prefix = "QuantumCircuit."
    return [line[len(prefix):line.index(":")] for line in index_lines()
            if line.startswith(prefix)]


def handle_classes():
    """The native names of the handle classes, in registration order."""
    prefix = "class "
    return [line[len(prefix):line.index(":")] for line in index_lines()
            if line.startswith(prefix)]
