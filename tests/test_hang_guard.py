"""TAVIRON_TEST_SLOWDOWN, the one setting that scales every bound against a hang, as the tests read
it and hand it to the programs they run (tests/hang_guard.py): a whole number from 1 to 1000, 1
when it is empty or unset; anything else stops the tests at once, naming it, rather than leaving the
bounds set for another build. Each setting is read by a child interpreter of its own."""

import os
import sys

import pytest

from hang_guard import run_child

TESTS = os.path.dirname(os.path.abspath(__file__))

# The bound of 600 s as a test scales it, and what a program's text takes in place of SLOWDOWN.
READ = f"""
import sys
sys.path.insert(0, {TESTS!r})
from hang_guard import hang_guard, program_text
print(hang_guard(600), program_text("slowdown = SLOWDOWN"))
"""


@pytest.mark.parametrize("setting, slowdown", [
    (None, 1), ("", 1), ("3", 3), ("1000", 1000),
    ("3x", None), ("0", None), ("1001", None), ("-3", None), ("1.5", None), ("three", None),
])
def test_the_slowdown_is_a_whole_number_from_1_to_1000(setting, slowdown):
    environment = {key: value for key, value in os.environ.items()
                   if key != "TAVIRON_TEST_SLOWDOWN"}
    if setting is not None:
        environment["TAVIRON_TEST_SLOWDOWN"] = setting
    done = run_child([sys.executable, "-c", READ], f"the slowdown {setting!r} to be read", 60,
                     env=environment)
    if slowdown is None:
        assert done.returncode == 1 and done.stdout == "", done
        assert done.stderr.endswith(
            f"ValueError: TAVIRON_TEST_SLOWDOWN={setting}: not a whole number from 1 to 1000\n"), done
    else:
        assert (done.returncode, done.stdout, done.stderr) == (
            0, f"{600 * slowdown} slowdown = {slowdown}\n", "")
