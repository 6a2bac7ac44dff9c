"""Calls every function and method of the module with arguments that match none of its
overloads, once positionally and once with each of its parameters by keyword, while each
allocation of the call fails in turn: every call ends in MemoryError or in what it ends in
when nothing fails (TypeError, nearly always), never in the end of the process. Run by
test_out_of_memory_calls.py in a child interpreter, with allocation_failure.so preloaded;
prints one line of JSON: the calls made and how many of them met a failure they refused.

The calls reach the binding library's call step, which picks an overload from the arguments
(copying the keywords it consumes) and composes the TypeError of a call that matches none;
no native code of the module runs. The kinds of failure are those of
allocation_failure_hooks.py.
"""

import json
import re
import sys

import TavironLib as tl
from allocation_failure_hooks import arm, disarm


class Unmatched:
    """An argument that no parameter of the module converts."""


UNMATCHED = Unmatched()
SIGNATURE = re.compile(r"^(?:\d+\. )?\w+\((.*)\) -> ", re.MULTILINE)


def parameter_names(function):
    """The names of the parameters of every overload, from the signatures that the binding
    library writes into the docstring; None for a function that it did not make."""
    signatures = SIGNATURE.findall(getattr(function, "__doc__", None) or "")
    if not signatures:
        return None
    names = []
    for parameters in signatures:
        for name in re.findall(r"(?:^|, )(\w+): ", parameters):
            if name != "self" and name not in names:
                names.append(name)
    return names


def calls_of(label, function, on_instance):
    """The calls of one function: positional arguments that match no overload, and each
    parameter given by keyword. A method or constructor gets an unmatched object as self."""
    names = parameter_names(function)
    if names is None:
        return []
    receiver = [UNMATCHED] if on_instance else []
    return [(f"{label}(unmatched)", function, receiver + [UNMATCHED], {}),
            (f"{label}(keywords)", function, receiver, dict.fromkeys(names, UNMATCHED))]


def every_call():
    calls = []
    for name, value in sorted(vars(tl).items()):
        if not isinstance(value, type):
            calls += calls_of(name, value, on_instance=False)
            continue
        for attribute, member in sorted(vars(value).items()):
            label = f"{name}.{attribute}"
            if attribute == "__init__":
                calls += calls_of(label, value, on_instance=False)  # through the class
            elif isinstance(member, property):
                calls += calls_of(label, member.fget, on_instance=True)
            elif isinstance(member, staticmethod):
                calls += calls_of(label, member.__func__, on_instance=False)
            else:
                calls += calls_of(label, getattr(value, attribute), on_instance=True)
    return calls


def outcome(function, args, kwargs):
    try:
        function(*args, **kwargs)
        return None
    except Exception as error:  # noqa: BLE001 - the outcome is what is compared
        return type(error)


def fails_at(kind, n, function, args, kwargs):
    """The outcome of the call with allocation n failing, and whether that allocation came
    (None where that cannot be known)."""
    try:
        try:
            arm(kind, n)
            function(*args, **kwargs)
            return None, disarm(kind)
        except Exception as error:  # noqa: BLE001
            reached = disarm(kind)
            return type(error), reached
    except MemoryError:  # the failure came after the call, in this function
        return MemoryError, disarm(kind)


def main():
    kind, limit = sys.argv[1], int(sys.argv[2])
    calls = every_call()
    refused = 0
    for label, function, args, kwargs in calls:
        expected = outcome(function, args, kwargs)
        for n in range(1, limit + 1):
            got, reached = fails_at(kind, n, function, args, kwargs)
            if got not in (MemoryError, expected):
                raise AssertionError(f"{label}, {kind} allocation {n}: "
                                     f"{got and got.__name__} instead of MemoryError or "
                                     f"{expected and expected.__name__}")
            refused += got is MemoryError and expected is not MemoryError
            if reached is False:
                break
    print(json.dumps({"calls": len(calls), "refused": refused}))


if __name__ == "__main__":
    main()
