"""A process in which sub-interpreters were made: the module's threads take the interpreter lock
as in any other process, and an import inside a sub-interpreter ends at once with ImportError,
leaving the main interpreter to import and run the module. Each program runs in child
interpreters with a timeout, many runs each (tests/sub_interpreter_programs.py)."""

import sys
from concurrent.futures import ThreadPoolExecutor

import pytest

from hang_guard import run_child
from sub_interpreter_programs import IMPORT_PROGRAM, ROAD_LINES, ROADS_PROGRAM, SHOTS, import_lines

pytest.importorskip("_testcapi", reason="makes its sub-interpreters through CPython's _testcapi")

RUNS = 20
# A guard against a hang: far longer than a program takes on a busy machine (well under a second
# each when alone).
HANG_GUARD_SECONDS = 300


def run_program(program, arguments):
    done = run_child([sys.executable, "-c", program, *arguments],
                     f"a program beside a sub-interpreter ({' '.join(arguments)})", HANG_GUARD_SECONDS)
    return done.returncode, done.stdout.splitlines(), done.stderr


def assert_every_run_prints(program, arguments, expected):
    """Runs the program RUNS times, four at once, and fails at the first run that does not end
    with status 0, the expected lines and nothing on its standard error."""
    with ThreadPoolExecutor(max_workers=4) as pool:
        runs = [pool.submit(run_program, program, arguments) for _ in range(RUNS)]
        try:
            for number, run in enumerate(runs, start=1):
                status, lines, errors = run.result()
                assert (status, lines, errors) == (0, expected, ""), \
                    f"run {number} of {RUNS}: status {status}, errors {errors[-2000:]}"
        finally:
            for run in runs:
                run.cancel()


@pytest.mark.parametrize("case", sorted(ROAD_LINES))
def test_threaded_roads_after_a_sub_interpreter_was_made(case):
    assert_every_run_prints(ROADS_PROGRAM, [case, str(SHOTS)], ROAD_LINES[case])


@pytest.mark.parametrize("case", ["sub first", "main first", "interpreters module"])
def test_an_import_inside_a_sub_interpreter_ends_with_import_error(case):
    assert_every_run_prints(IMPORT_PROGRAM, [case], import_lines(case))
