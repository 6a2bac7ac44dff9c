"""A run simulates its circuit as it stood when run was called. Other Python
threads run while a synchronous run simulates and while a queued job waits or
runs; whatever they do to the circuit meanwhile (clear it, append to it,
compose into it, re-condition its gates, drop a register or the circuit)
reaches nothing of the run, and crashes nothing. The races run in child
interpreters, many rounds each, since a fault here ends the process."""

import sys
import textwrap
import threading

import pytest

import hang_guard
import TavironLib as tl

CHILDREN = 5
ROUNDS = 100

# A circuit whose every shot reads 11, and the changes that other threads
# make to it. Each round sets bit 0 and measures qubit 1 as 0, so that the
# register condition (value 1) flips qubit 1. The measurements, resets and
# conditions between the gates make the shots run one by one on the shot
# threads. Every change leaves a circuit whose shots all read alike (the
# condition fails, a gate measures 0 into bit 1, nothing is left), so a run
# that saw a change part way reads two strings.
PROGRAM = hang_guard.program_text("""
    import sys, threading
    import TavironLib as tl

    CHANGE, MODE = sys.argv[1], sys.argv[2]
    ROUNDS, SHOTS = int(sys.argv[3]), 100
    # The bound of a job's wait against a hang, set for a release build.
    JOB_WAIT = 600 * SLOWDOWN

    def build():
        creg = tl.ClassicalRegister(2, "c")
        qc = tl.QuantumCircuit(tl.QuantumRegister(2, "q"), creg)
        flips = []
        for _ in range(40):
            qc.x(0)
            qc.measure(0, 0)
            qc.measure(1, 1)
            flips.append(qc.x(1))
            flips[-1].c_if(creg, 1)
            qc.measure(1, 1)
            qc.reset(0)
            qc.reset(1)
        return qc, creg, flips

    def equal_register(reg):
        # A new register of reg's name, first index and size: the index
        # counter is moved to reg's first index for its construction.
        probe = tl.ClassicalRegister(1)
        shift = tl.ClassicalRegister(reg[0] - probe[0])
        del probe
        return tl.ClassicalRegister(len(reg), reg.name())

    def recondition(qc, creg, flips, i):
        flip = flips[i % len(flips)]
        if i % 3 == 0:
            flip.c_if(creg, 2)
        elif i % 3 == 1:
            # An equal register that the circuit was not built from is
            # refused, and is gone once refused.
            try:
                flip.c_if(equal_register(creg), 0)
            except RuntimeError as refused:
                assert "not a classical register of the circuit" in str(refused)
            else:
                raise AssertionError("an equal register was taken")
        else:
            flip.c_if(0, 0)
        qc.x(0)
        qc.measure(0, 1)

    def compose(qc, creg, flips, i):
        other = tl.QuantumCircuit(2, 2)
        other.x(1)
        other.measure(0, 1)
        if i % 2:
            qc.compose(other, qubits=[0, 1], clbits=[0, 1])
        else:
            qc.append(other, [0, 1], [0, 1])
        if i % 5 == 4:
            qc.clear()

    CHANGES = {"recondition": recondition, "compose": compose}

    def check(job):
        counts = job.result().get_counts()
        assert job.done() and sum(counts.values()) == SHOTS, counts
        return counts

    backend = tl.BackendV2()
    for _ in range(ROUNDS):
        qc, creg, flips = build()
        change = CHANGES[CHANGE]
        if MODE == "sync":
            # Changes made before the run copies its circuit count; after
            # that, none does: every shot reads the same string.
            simulated = threading.Event()
            def changing():
                i = 0
                while not simulated.is_set():
                    change(qc, creg, flips, i)
                    i += 1
            other = threading.Thread(target=changing)
            other.start()
            job = backend.run(qc, shots=SHOTS, mode="sync")
            simulated.set()
            other.join()
            assert len(check(job)) == 1
        else:
            # Queued: run has copied the circuit when it returns. The circuit
            # is then changed, and dropped, while the job waits and runs.
            job = backend.run(qc, shots=SHOTS)
            for i in range(20):
                change(qc, creg, flips, i)
            del qc, creg, flips
            job.wait_for_final_state(JOB_WAIT, 0.001, lambda *args: None)
            assert check(job) == {"11": SHOTS}
    print("rounds done")
""")

# A long circuit whose synchronous run, in a thread of its own, meets the
# main thread's clear at once.
CLEAR_PROGRAM = textwrap.dedent("""
    import sys, threading
    import TavironLib as tl

    for _ in range(int(sys.argv[1])):
        qc = tl.QuantumCircuit(3, 3)
        for layer in range(1500):
            qc.rx(0.3, layer % 3)
            qc.h((layer + 1) % 3)
            qc.rxx(0.2, layer % 3, (layer + 1) % 3)
            qc.u(0.1, 0.2, 0.3, (layer + 2) % 3)
        for qubit in range(3):
            qc.measure(qubit, qubit)
        jobs = []
        run = threading.Thread(
            target=lambda: jobs.append(tl.BackendV2().run(qc, shots=8, mode="sync")))
        run.start()
        qc.clear()
        run.join()
        counts = jobs[0].result().get_counts()
        assert jobs[0].done() and sum(counts.values()) == 8, counts
    print("rounds done")
""")


@pytest.mark.parametrize("arguments", [
    [CLEAR_PROGRAM, str(ROUNDS)],
    [PROGRAM, "recondition", "sync", str(ROUNDS)],
    [PROGRAM, "compose", "sync", str(ROUNDS)],
    [PROGRAM, "recondition", "queued", str(ROUNDS)],
    [PROGRAM, "compose", "queued", str(ROUNDS)],
], ids=["clear-sync", "recondition-sync", "compose-sync", "recondition-queued",
        "compose-queued"])
def test_changing_the_circuit_during_its_run_reaches_nothing_of_the_run(arguments):
    hang_guard.run_children([[sys.executable, "-c", *arguments]] * CHILDREN,
                            f"a program changing a circuit during its runs {arguments[1:]}", 1800,
                            ["rounds done"], 4)


class ChangingOnFirstLine:
    """sys.stdout for a run that prints: at the run's first line, which it
    prints once it has started, another thread changes the circuit, and the
    run goes on once the changes are made."""

    def __init__(self, change):
        self._change = change
        self.thread = None
        self.changed = threading.Event()

    def write(self, text):
        if self.thread is None:
            self.thread = threading.Thread(target=self._run_change)
            self.thread.start()
            assert self.changed.wait(hang_guard.hang_guard(600))
        return len(text)

    def flush(self):
        pass

    def _run_change(self):
        self._change()
        self.changed.set()


def test_a_run_counts_the_circuit_as_it_stood_when_run_was_called(monkeypatch):
    # Every shot reads 11. Had the run seen the changes below, the flip's
    # condition would fail and qubit 1 be measured as 0 again: 01.
    creg = tl.ClassicalRegister(2, "c")
    qc = tl.QuantumCircuit(tl.QuantumRegister(2, "q"), creg)
    qc.x(0)
    qc.measure(0, 0)
    flip = qc.x(1)
    flip.c_if(creg, 1)
    qc.measure(1, 1)
    other = tl.QuantumCircuit(2, 2)
    other.measure(1, 1)

    def change():
        flip.c_if(creg, 3)
        qc.measure(1, 1)
        qc.compose(other, qubits=[0, 1], clbits=[0, 1])

    stdout = ChangingOnFirstLine(change)
    monkeypatch.setattr(sys, "stdout", stdout)
    job = tl.BackendV2().run(qc, shots=20, mode="sync", quiet=False)
    monkeypatch.undo()
    stdout.thread.join()
    assert job.result().get_counts() == {"11": 20}
    # The changes reached the circuit itself, and so its next run.
    assert qc.size() == 6
    rerun = tl.BackendV2().run(qc, shots=20, mode="sync", quiet=True)
    assert rerun.result().get_counts() == {"01": 20}
