"""Ctrl-C (SIGINT) while the main thread waits inside the module: the wait
ends with KeyboardInterrupt, cutting short the pause between its polls or the
monitor's interval, and other Python threads run meanwhile. Each case runs
in a child interpreter, several times."""

import os
import sys
import textwrap

import pytest

from hang_guard import hang_guard, run_child

RUNS = 5
HANG_GUARD_SECONDS = 600
# Seconds between polls of every wait below, far beyond the guard (as scaled for the build
# under test): a child that reaches the guard waited for the pause to end.
PAUSE = 6 * hang_guard(HANG_GUARD_SECONDS)

# The interrupt comes from a Watcher thread, which runs only while the main
# thread blocks (tests/ticking.py): for the waits with a callback, once the
# first poll is over, so inside the pause that follows it; for the monitors,
# inside the monitor. That it comes at all shows that the wait let the
# interpreter lock go.
PROGRAM = textwrap.dedent("""
    import os, signal, sys
    sys.path.insert(0, TESTS)
    import TavironLib as tl
    from ticking import Watcher

    wait = sys.argv[1]
    never = tl.JobV1("never")
    polls = []

    def poll(*args):
        polls.append(args)
        watcher.inside = True

    try:
        with Watcher(lambda: os.kill(os.getpid(), signal.SIGINT)) as watcher:
            if wait == "pause":
                never.wait_for_final_state(0, PAUSE, poll)
            elif wait == "pause with timeout":
                never.wait_for_final_state(PAUSE + 10, PAUSE, poll)
            else:
                with watcher.during():
                    tl.job_monitor(never, PAUSE, wait == "monitor")
    except KeyboardInterrupt:
        print(f"interrupted after {len(polls)} polls", flush=True)
""").replace("TESTS", repr(os.path.dirname(os.path.abspath(__file__)))).replace("PAUSE", str(PAUSE))


# The waits with a callback polled once: the interrupt ended the pause that
# followed the first poll. The monitors take no callback; the printing one's
# status line may end where the interrupt cut it.
@pytest.mark.parametrize("wait, polls", [
    ("pause", 1), ("pause with timeout", 1), ("monitor", 0), ("printing monitor", 0),
])
def test_ctrl_c_ends_a_long_wait_at_once(wait, polls):
    for _ in range(RUNS):
        done = run_child([sys.executable, "-c", PROGRAM, wait],
                         f"Ctrl-C to end a child's wait ({wait})", HANG_GUARD_SECONDS)
        assert done.returncode == 0, done.stderr
        assert done.stdout.endswith(f"interrupted after {polls} polls\n"), done.stdout
