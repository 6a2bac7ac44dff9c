"""Makes each allocation of every way a program makes or uses an object of one class of the
module fail in turn, in this interpreter: every trial ends in its outcome (the object, or the
TypeError of a class that has no constructor or whose __init__ skips its base's, of bases that
change the module's classes a class derives from, or of an object's __class__ set to a class
derived from others) or in MemoryError, never in the end of the process or another error,
and a class made in a trial constructs afterwards as it did before. Classes are derived through
type() and through metaclasses combined with abc.ABCMeta (either order) and type.__new__;
classes collected together with the objects they hold leave nothing behind. Run by
test_out_of_memory_calls.py in a child interpreter per class, with allocation_failure.so
preloaded; prints a line before each trial (the case, the kind and n), so that a child that ends
names where, and a last line of JSON: the trials made and how many met a failure they refused.

The class comes by name; its constructor's arguments come from the signature of its __init__
(SAMPLES), and the class it is paired with as a second base is the next class of the module's
namespace, so that a class added later is swept as it is. The kinds of failure are those of
allocation_failure_hooks.py: "native" ends when a trial makes fewer allocations than n,
"python" when the allocation that a trial left to come fails after it (in probe).
"""

import abc
import functools
import gc
import json
import re
import sys
import weakref

import TavironLib as tl
from allocation_failure_hooks import arm, disarm

# A sample argument for each type of parameter that a constructor requires.
SAMPLES = {"int": 2, "str": "q", "float": 0.5, "bool": False}
SIGNATURE = re.compile(r"^(?:\d+\. )?__init__\((.*)\) -> None$", re.MULTILINE)
# A trial that has not ended by this allocation is a failure of the test.
LIMIT = 5000


def parameters(signature):
    """The parameters of a signature, split at the commas outside brackets."""
    found, depth, start = [], 0, 0
    for at, character in enumerate(signature):
        depth += {"[": 1, "]": -1}.get(character, 0)
        if character == "," and depth == 0:
            found.append(signature[start:at].strip())
            start = at + 1
    return found + [signature[start:].strip()]


def constructor_arguments(cls):
    """Arguments for the first form of the class's constructor that the binding library
    wrote into its docstring; none for a class without a constructor of its own."""
    match = SIGNATURE.search(getattr(cls.__init__, "__doc__", None) or "")
    if match is None:
        return ()
    required = [p for p in parameters(match.group(1))[1:] if "=" not in p]
    missing = [p for p in required if p.partition(": ")[2] not in SAMPLES]
    if missing:
        raise LookupError(f"no sample argument for {', '.join(missing)} of {cls.__name__}.__init__:"
                          f" give SAMPLES a row")
    return tuple(SAMPLES[p.partition(": ")[2]] for p in required)


class Mixin:
    """A plain class, set beside the class as a base of a class derived from it."""


def module_classes():
    return [value for value in vars(tl).values() if isinstance(value, type)]


class Case:
    """A trial's steps: `setup` (before arming) makes its state; `armed(state, made)` runs with
    an allocation failing and may keep the class it makes in made[0]; `again(made)` runs
    afterwards with made[0] made and must end as an unarmed trial ends; `after(state, error)`
    runs afterwards too, with the exception that `armed` raised, and returns what is wrong, or
    None. A case that allocates nothing says so, and its first allocation must not come.

    `armed` calls no Python function of its own: CPython 3.11 drops the exception that leaves a
    frame when it cannot allocate the frame object of the frame's caller, and the call then
    ends in SystemError. The frame object of `sweep`, which calls `armed`, is made before
    arming; an `armed` that calls one (a metaclass's __new__) makes its own first."""

    def __init__(self, armed, setup=lambda: None, again=None, allocates=True,
                 after=lambda state, error: None):
        self.setup, self.armed, self.again, self.allocates = setup, armed, again, allocates
        self.after = after


def cases(cls, args, partner):
    def skipping_init(self, *_):
        pass

    def construction(*bases, **attributes):
        """Making a class derived from `bases` (none: the class itself) and an object of it;
        afterwards an object of the same class again."""
        def armed(_, made):
            made[0] = type("Derived", bases, attributes) if bases else cls
            made[0](*args)
        return Case(armed, again=lambda made: made[0](*args))

    def construction_by(make):
        """Making a class derived from the class by `make` (a metaclass, or type.__new__ on the
        module's metaclass), whose __new__ may be a Python function (abc.ABCMeta's), and an
        object of it. The frame object of `armed` is made first: an exception that leaves a
        Python function called from it then needs no allocation (Case)."""
        def armed(_, made):
            sys._getframe()
            made[0] = make("Derived", (cls,), {})
            made[0](*args)
        return Case(armed, again=lambda made: made[0](*args))

    def new_alone(_, made):
        made[0] = cls
        cls.__new__(cls)

    def made_object(target):
        """An object of the class: constructed, or made by __new__ alone where the class
        has no constructor."""
        try:
            return target(*args)
        except TypeError:
            return target.__new__(target)

    def derived():
        return type("Derived", (cls,), {})

    def derived_with_partner():
        """A class derived from the class and the partner, or from the partner first where the
        partner derives from the class (Python orders no class before its base)."""
        try:
            return type("Derived", (cls, partner), {})
        except TypeError:
            return type("Derived", (partner, cls), {})

    def derived_and_its_object():
        made = derived()
        return [made, made_object(made)]

    def release(held, _):
        held.clear()

    def read_attributes(derived_class, _):
        for name in list(vars(cls)) + ["__doc__", "__name__", "__module__"]:
            getattr(cls, name)
            getattr(derived_class, name)

    def set_attribute(derived_class, _):
        derived_class.extra = derived_class
        del derived_class.extra

    def drop_class(held, _):
        held.clear()
        gc.collect()

    def init_again(self):
        """A __del__ that calls the class's own method on the object being finalized."""
        try:
            cls.__init__(self, *args)
        except Exception:  # noqa: BLE001 - a constructor's refusal, or memory running out
            pass

    def classes_holding_their_objects():
        """Classes derived from the class (alone, with the partner, with a __del__) that hold
        objects of their own, each class and its objects one cycle that nothing else holds;
        weak references to the classes. The collector is off until the trial collects."""
        gc.disable()
        classes = [derived(), derived_with_partner(),
                   type("Derived", (cls,), {"__del__": init_again})]
        for made in classes:
            made.objects = [made_object(made), made_object(made)]
        return [weakref.ref(made) for made in classes]

    def collect(_, __):
        gc.collect()

    def all_gone(references, error):
        """The classes and their objects are gone, or the collecting call raised MemoryError
        and collecting again unarmed takes them."""
        gc.enable()
        if error is not None:
            gc.collect()
        left = [reference for reference in references if reference() is not None]
        return f"{len(left)} classes left after the collection" if left else None

    def bases_with_a_mixin_and_back(derived_class, _):
        derived_class.__bases__ = (Mixin, cls)
        derived_class.__bases__ = (cls,)

    def bases_of_another_class(derived_class, _):
        derived_class.__bases__ = (partner,)

    def object_and_classes_to_set():
        """An object of a class derived from the class; a class of the same bases and one derived
        from the partner, both made by type.__new__, without their cache entries."""
        first = derived()
        return (made_object(first), first, type.__new__(type(cls), "Same", (cls,), {}),
                type.__new__(type(partner), "Other", (partner,), {}))

    def class_set_and_back(state, made):
        made[0] = state
        obj, first, same, _ = state
        obj.__class__ = same
        obj.__class__ = first

    def class_of_another_set(state, made):
        made[0] = state
        obj, _, _, other = state
        obj.__class__ = other

    return {
        "called": construction(),
        "derived": construction(cls),
        "derived, __init__ skipping its base's": construction(cls, __init__=skipping_init),
        "derived from it and " + partner.__name__: construction(cls, partner),
        "__new__ alone": Case(new_alone, again=lambda made: cls.__new__(cls)),
        "released": Case(release, setup=lambda: [made_object(cls)], allocates=False),
        "released, derived": Case(release, setup=lambda: [made_object(derived())],
                                  allocates=False),
        "class attributes read": Case(read_attributes, setup=derived),
        "attribute set on a derived class": Case(set_attribute, setup=derived),
        "derived class dropped": Case(drop_class, setup=derived_and_its_object),
        "derived classes collected with their objects": Case(
            collect, setup=classes_holding_their_objects, after=all_gone),
        "derived through abc.ABCMeta after the module's metaclass": construction_by(
            type("AbcAfter", (type(cls), abc.ABCMeta), {})),
        "derived through abc.ABCMeta before the module's metaclass": construction_by(
            type("AbcBefore", (abc.ABCMeta, type(cls)), {})),
        "derived through type.__new__": construction_by(functools.partial(type.__new__, type(cls))),
        "bases of a derived class set with a mixin and back": Case(
            bases_with_a_mixin_and_back, setup=derived),
        "bases of a derived class set to " + partner.__name__: Case(
            bases_of_another_class, setup=derived),
        "class of an object set to another derived class and back": Case(
            class_set_and_back, setup=object_and_classes_to_set,
            again=lambda made: class_set_and_back(made[0], [None])),
        "class of an object set to a class derived from " + partner.__name__: Case(
            class_of_another_set, setup=object_and_classes_to_set,
            again=lambda made: class_of_another_set(made[0], [None])),
    }


def outcome(step):
    """What an unarmed step ends in: None, or the type of its exception."""
    try:
        step()
        return None
    except Exception as error:  # noqa: BLE001 - the outcome is what is compared
        return type(error)


def probe():
    """Whether the armed Python allocation is still to come: it fails here, within the next
    LIMIT allocations. One allocation would not do: a trial may make fewer allocations than the
    trial before it (a cache that an earlier trial filled), so that the armed one lies further on
    than the first allocation after the trial."""
    try:
        for _ in range(LIMIT):
            bytearray(1)
        return False
    except MemoryError:
        return True


def unarmed(case):
    """A trial with no allocation failing, whose outcome the others are held to."""
    state = case.setup()
    error = None
    try:
        case.armed(state, [None])
    except Exception as raised:  # noqa: BLE001 - raised again below
        error = raised
    wrong = case.after(state, error)
    if wrong is not None:
        raise AssertionError(f"unarmed: {wrong}")
    if error is not None:
        raise error


def sweep(label, case, kind):
    """Fails allocation 1, 2, ... of the case until a trial makes fewer allocations than n.
    Returns the trials made and how many refused with MemoryError."""
    expected = outcome(lambda: unarmed(case))
    this_frame = sys._getframe()  # noqa: F841 - its frame object, made before arming (Case)
    trials = refused = 0
    for n in range(1, LIMIT + 1):
        print(label, kind, n, flush=True)
        state = case.setup()
        made = [None]
        error = None
        arm(kind, n)
        try:
            case.armed(state, made)
        except Exception as raised:  # noqa: BLE001 - checked below
            error = raised
        still_to_come = probe() if kind == "python" else None
        reached = disarm(kind)
        ended = reached is False or still_to_come
        trials += 1
        if error is not None and not isinstance(error, MemoryError) and type(error) is not expected:
            raise AssertionError(f"{label}, {kind} allocation {n}: {type(error).__name__}: "
                                 f"{error} instead of MemoryError or "
                                 f"{expected.__name__ if expected else 'its object'}")
        refused += isinstance(error, MemoryError) and expected is not MemoryError
        if not case.allocates and not ended:
            raise AssertionError(f"{label}, {kind}: allocates")
        wrong = case.after(state, error)
        if wrong is not None:
            raise AssertionError(f"{label}, {kind} allocation {n}: {wrong}")
        if made[0] is not None and case.again is not None:
            again = outcome(lambda: case.again(made))
            if again is not expected:
                raise AssertionError(f"{label}, {kind} allocation {n}: afterwards "
                                     f"{again and again.__name__} instead of "
                                     f"{expected and expected.__name__}")
        if ended:
            return trials, refused
    raise AssertionError(f"{label}, {kind}: still allocating at allocation {LIMIT}")


def main():
    name, kinds = sys.argv[1], sys.argv[2:]
    classes = module_classes()
    cls = getattr(tl, name)
    partner = classes[(classes.index(cls) + 1) % len(classes)]
    report = {"trials": 0, "refused": 0}
    for label, case in cases(cls, constructor_arguments(cls), partner).items():
        for kind in kinds:
            trials, refused = sweep(f"{name} {label}", case, kind)
            report["trials"] += trials
            report["refused"] += refused
    print(json.dumps(report))


if __name__ == "__main__":
    main()
