"""How long a test waits for something that ends (a child interpreter, a job) before it calls the
wait a hang. Such a bound exists only to turn a hang into a named failure, never to time honest
work: each is a base chosen for a release build on a busy machine (about ten times the slowest
honest wait seen there) times the slowdown of the build under test, the whole number in
TAVIRON_TEST_SLOWDOWN, which the scripts of the sanitizer builds raise (1 when it is unset). The
C++ tests read the same setting (src/foundation/testing/hang_guard.h)."""

import os
import signal
import subprocess
import tempfile
import textwrap
import threading
import time
from concurrent.futures import ThreadPoolExecutor, as_completed

import pytest

_TEXT = os.environ.get("TAVIRON_TEST_SLOWDOWN", "") or "1"
if not (_TEXT.isdigit() and 1 <= int(_TEXT) <= 1000):
    raise ValueError(f"TAVIRON_TEST_SLOWDOWN={_TEXT}: not a whole number from 1 to 1000")
SLOWDOWN = int(_TEXT)


def hang_guard(seconds):
    """A bound of `seconds` (set for a release build) in the build under test."""
    return seconds * SLOWDOWN


def program_text(text):
    """The text of a child interpreter's program: `text` dedented, with the tests' folder in place
    of TESTS and the build's slowdown in place of SLOWDOWN, by which the program multiplies its own
    bounds against a hang."""
    folder = repr(os.path.dirname(os.path.abspath(__file__)))
    return textwrap.dedent(text).replace("TESTS", folder).replace("SLOWDOWN", str(SLOWDOWN))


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


def _run_in_session(command, limit, stopped):
    """Runs `command` in a session of its own, its output in files, and waits at most `limit`
    seconds for it to end (or until `stopped` is set). Whatever it leaves running then (children
    forked beside a hang, which would otherwise hold its output open) is killed with the session.
    Returns whether it hung, its status, output and errors."""
    with tempfile.TemporaryFile("w+") as output, tempfile.TemporaryFile("w+") as errors:
        process = subprocess.Popen(command, stdout=output, stderr=errors, text=True,
                                   start_new_session=True)
        deadline = time.monotonic() + limit
        while process.poll() is None and time.monotonic() < deadline and not stopped.is_set():
            time.sleep(0.01)
        hung = process.poll() is None
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.wait()
        output.seek(0)
        errors.seek(0)
        return hung, process.returncode, output.read(), errors.read()


def run_children(commands, what, seconds, expected_lines, workers):
    """Runs each of `commands`, `workers` at a time, each waited for at most hang_guard(seconds);
    each must exit with status 0, print `expected_lines` and write no error. At the first that does
    not, in the order they end, the children still running are killed, those not started are
    dropped, and the test fails naming `what`, which run failed and how."""
    limit = hang_guard(seconds)
    stopped = threading.Event()

    def run(command):
        if stopped.is_set():
            return None
        hung, status, output, errors = _run_in_session(command, limit, stopped)
        if stopped.is_set():
            return None  # ended with the others
        if hung:
            return f"waited {limit} s for it; gave up", output, errors
        if (status, output.splitlines(), errors) != (0, expected_lines, ""):
            return f"it exited with status {status}", output, errors
        return None

    failure = None
    with ThreadPoolExecutor(max_workers=workers) as pool:
        runs = {pool.submit(run, command): index for index, command in enumerate(commands)}
        try:
            for done in as_completed(runs):
                outcome = done.result()
                if outcome is not None:
                    failure = runs[done], outcome
                    break
        finally:
            stopped.set()
    if failure is not None:
        index, (how, output, errors) = failure
        pytest.fail(f"{what}, run {index + 1} of {len(commands)}: {how}\n"
                    f"its output: {_tail(output)}\nits errors: {_tail(errors)}", pytrace=False)
