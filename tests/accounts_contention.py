"""Changes of the saved accounts made by processes that contend for their
lock, for tests/test_accounts_reliability.py and the stress run.

A change that finds the lock held waits for it, and gives up after ten
seconds, leaving the accounts as they were. Writers that change them back to
back can keep one of their number from the lock that long on a busy machine;
that writer then makes the same change again."""

GAVE_UP = "kept it for 10 seconds; the saved accounts were not changed"


def until_made(change, *args):
    """Calls change(*args) again for as long as it gives up on the lock."""
    while True:
        try:
            return change(*args)
        except RuntimeError as error:
            if GAVE_UP not in str(error):
                raise
