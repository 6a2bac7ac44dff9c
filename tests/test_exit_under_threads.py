"""The end of the interpreter while daemon threads wait on jobs, and the
waits themselves: they neither abort the process nor keep a core busy."""

import sys
import time
from concurrent.futures import ThreadPoolExecutor

import pytest

import TavironLib as tl
from circuit_reference import bell_circuit
from daemon_exit_program import PRINTING_PROGRAM, PROGRAM
from hang_guard import run_child
from ticking import most_polls, seconds_named

EXIT_RUNS = 60


def run_exit_program(program, variant):
    return run_child([sys.executable, "-c", program, str(variant)],
                     f"a program of variant {variant} to end while daemon threads wait", 300)


# Daemon threads inside the module's waits, and daemon threads (and a
# worker) printing through Python: monitors, progress lines, drawings.
@pytest.mark.parametrize("program", [PROGRAM, PRINTING_PROGRAM], ids=["waits", "printing"])
def test_exit_with_daemon_threads_inside_the_module_never_aborts(program):
    with ThreadPoolExecutor(max_workers=6) as pool:
        runs = list(pool.map(run_exit_program, [program] * EXIT_RUNS, range(EXIT_RUNS)))
    failed = [run for run in runs
              if run.returncode != 0 or "terminate" in run.stderr or "Fatal" in run.stderr]
    assert not failed, f"{len(failed)} of {EXIT_RUNS} runs failed: {failed[0].stderr[-500:]}"
    assert all("main done" in run.stdout for run in runs)


def polls_of_a_half_second_wait(pause):
    """How many times a wait of half a second polled."""
    job = tl.JobV1("never")
    polls = []
    started = time.monotonic()
    with pytest.raises(RuntimeError) as raised:
        job.wait_for_final_state(0.5, pause, lambda *args: polls.append(args))
    assert seconds_named(str(raised.value), "never") <= int(time.monotonic() - started)
    return len(polls)


def test_the_wait_sleeps_between_polls():
    # Polling without pause would poll hundreds of thousands of times.
    for pause in (0, -1, float("nan"), 0.05):
        assert polls_of_a_half_second_wait(pause) <= most_polls(0.5, pause), pause


# Pauses far longer than any wait here: waited out, they would take ten
# minutes.
LONG_PAUSE = 600


def test_a_long_pause_ends_when_the_job_does():
    backend = tl.BackendV2()
    job = backend.run(bell_circuit(), shots=200)
    statuses = []
    started = time.monotonic()
    job.wait_for_final_state(0, LONG_PAUSE, lambda job_id, status, job: statuses.append(status))
    assert time.monotonic() - started < LONG_PAUSE   # woken by the job's end, not the pause's
    assert statuses[-1] == tl.JobStatus.DONE
    assert job.done()


def test_a_pause_longer_than_the_timeout_still_times_out_on_time():
    started = time.monotonic()
    with pytest.raises(RuntimeError) as raised:
        tl.JobV1("never").wait_for_final_state(1, LONG_PAUSE, lambda *args: None)
    waited = time.monotonic() - started
    assert 1 <= seconds_named(str(raised.value), "never") <= int(waited)
    assert waited < LONG_PAUSE   # the pause ended with the timeout
