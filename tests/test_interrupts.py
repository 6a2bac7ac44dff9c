"""Ctrl-C (SIGINT) while the main thread waits inside the module: the wait
ends with KeyboardInterrupt long before the pause between its polls or the
monitor's interval would have ended, and other Python threads run
throughout. Each case runs in a child interpreter, several times."""

import os
import subprocess
import sys
import textwrap

import pytest

from ticking import TICKS_OF_A_CALL_THAT_LETS_GO

RUNS = 5
PAUSE = 30  # seconds between polls of every wait below

PROGRAM = textwrap.dedent("""
    import os, signal, sys, threading, time
    sys.path.insert(0, TESTS)
    import TavironLib as tl
    from circuit_reference import bell_circuit
    from ticking import Ticker

    wait = sys.argv[1]
    never = tl.JobV1("never")
    sent = []

    # Sent 0.3 s after the main thread set out for the wait, not after the
    # thread started: a busy machine may hold the main thread up meanwhile.
    setting_out = threading.Event()

    def interrupt():
        setting_out.wait()
        time.sleep(0.3)
        sent.append(time.monotonic())
        os.kill(os.getpid(), signal.SIGINT)

    interrupted = None
    with Ticker() as ticker:
        threading.Thread(target=interrupt, daemon=True).start()
        try:
            started = time.monotonic()
            setting_out.set()
            if wait == "pause":
                never.wait_for_final_state(0, PAUSE, lambda *args: None)
            elif wait == "pause with timeout":
                never.wait_for_final_state(PAUSE + 10, PAUSE, lambda *args: None)
            elif wait == "monitor":
                tl.job_monitor(never, PAUSE, True)
            elif wait == "printing monitor":
                tl.job_monitor(never, PAUSE, False)
        except KeyboardInterrupt:
            interrupted = time.monotonic()
    if interrupted is not None:
        print(f"interrupted after {interrupted - sent[0]:.3f}", flush=True)
        print(f"ticks during the wait {ticker.ticks_between(started, interrupted)}", flush=True)
""").replace("TESTS", repr(os.path.dirname(os.path.abspath(__file__)))).replace("PAUSE", str(PAUSE))


def figure(lines, prefix):
    found = [float(line.split()[-1]) for line in lines if line.startswith(prefix)]
    assert len(found) == 1, lines
    return found[0]


@pytest.mark.parametrize("wait", ["pause", "pause with timeout", "monitor", "printing monitor"])
def test_ctrl_c_ends_a_long_wait_at_once(wait):
    for _ in range(RUNS):
        done = subprocess.run([sys.executable, "-c", PROGRAM, wait], capture_output=True,
                              text=True, timeout=60)
        assert done.returncode == 0, done.stderr
        lines = done.stdout.splitlines()
        # Seen only when the pause ended, it would take the whole pause.
        assert figure(lines, "interrupted after") < PAUSE / 2
        assert figure(lines, "ticks during the wait") >= TICKS_OF_A_CALL_THAT_LETS_GO
