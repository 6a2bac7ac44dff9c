"""Shared set-up for the tests of the installed TavironLib module."""

import signal

import pytest

# A test run started in the background of a non-interactive shell inherits Ctrl-C (SIGINT) ignored,
# and so would every child interpreter it starts, whose Ctrl-C tests then wait forever. A handler
# of our own is reset to the default in each child as it starts.
if signal.getsignal(signal.SIGINT) is signal.SIG_IGN:
    signal.signal(signal.SIGINT, signal.default_int_handler)


@pytest.fixture(autouse=True)
def settings_folder(tmp_path, monkeypatch):
    """Every test sees its own empty application-data folder, so that no test
    reads or writes the saved accounts of the machine it runs on."""
    appdata = tmp_path / "appdata"
    appdata.mkdir()
    monkeypatch.setenv("APPDATA", str(appdata))
    return appdata
