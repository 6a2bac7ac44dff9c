"""Arming and disarming the failure of one allocation, for the programs that make each
allocation of a call fail in turn (allocation_failure_program.py,
call_dispatch_failure_program.py). "native" fails the n-th allocation of the C library's
allocator made by this thread, through allocation_failure.so, which the test preloads; "python"
fails the n-th allocation of Python's allocators, through _testcapi.set_nomemory."""

import ctypes

import _testcapi

# allocation_failure.so's functions, for the programs here and for the one that fails the
# allocations of a backend's worker thread (worker_allocation_failure_program.py), which arms it on
# that thread.
shim = ctypes.CDLL(None)
shim.fail_allocation.argtypes = [ctypes.c_long]
shim.fail_allocations.argtypes = [ctypes.c_long, ctypes.c_long]


def arm(kind, n):
    """Allocation n from now (1: the next one) fails."""
    if kind == "native":
        shim.fail_allocation(n)
    else:
        # Fails the allocations after the first `start`, up to and including the `stop`-th.
        _testcapi.set_nomemory(n - 1, n)


def disarm(kind):
    """Disarms; returns whether the armed allocation came (native), None where that cannot be
    known (python)."""
    if kind == "native":
        failed = bool(shim.allocation_failed())
        shim.fail_allocation(0)
        return failed
    _testcapi.remove_mem_hooks()
    return None
