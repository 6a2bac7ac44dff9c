"""How long a test waits for something that ends (a child interpreter, a job) before it calls the
wait a hang. Such a bound exists only to turn a hang into a named failure, never to time honest
work: each is a base chosen for a release build on a busy machine (about ten times the slowest
honest wait seen there) times the slowdown of the build under test, the whole number in
TAVIRON_TEST_SLOWDOWN, which the scripts of the sanitizer builds raise (1 when it is unset). The
C++ tests read the same setting (src/foundation/testing/hang_guard.h)."""

import os
import subprocess
import threading

import pytest

_TEXT = os.environ.get("TAVIRON_TEST_SLOWDOWN", "") or "1"
if not (_TEXT.isdigit() and 1 <= int(_TEXT) <= 1000):
    raise ValueError(f"TAVIRON_TEST_SLOWDOWN={_TEXT}: not a whole number from 1 to 1000")
SLOWDOWN = int(_TEXT)


def hang_guard(seconds):
    """A bound of `seconds` (set for a release build) in the build under test."""
    return seconds * SLOWDOWN


def _tail(output, size=3000):
    if output is None:
        return ""
    if isinstance(output, bytes):
        output = output.decode(errors="replace")
    return output[-size:]


def run_child(command, what, seconds, **options):
    """subprocess.run of `command` with its output captured as text, waited for at most
    hang_guard(seconds); a child still running then is killed, and the test fails with a
    message naming `what` it waited for, how long, and the end of the child's output."""
    limit = hang_guard(seconds)
    try:
        return subprocess.run(command, capture_output=True, text=True, timeout=limit, **options)
    except subprocess.TimeoutExpired as expired:
        hung = expired
    pytest.fail(f"waited {limit} s for {what}; gave up\n"
                f"its output: {_tail(hung.stdout)}\nits errors: {_tail(hung.stderr)}",
                pytrace=False)


def read_line(process, what, seconds):
    """The next line that `process` (a subprocess.Popen with its output piped as text) writes,
    waited for at most hang_guard(seconds); a child that writes none by then is killed, and the
    test fails naming `what` it waited for and how long."""
    limit = hang_guard(seconds)
    lines = []
    reader = threading.Thread(target=lambda: lines.append(process.stdout.readline()), daemon=True)
    reader.start()
    reader.join(limit)
    if not lines:
        process.kill()
        pytest.fail(f"waited {limit} s for {what}; gave up", pytrace=False)
    return lines[0]
