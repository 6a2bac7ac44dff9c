"""Classes derived in Python from the module's classes, made in every way Python makes a class:
through a metaclass combined with abc.ABCMeta in either order, a metaclass whose __new__ calls
type.__new__ or super().__new__, type.__new__ itself, types.new_class, the metaclass's call,
with typing.Generic, __init_subclass__ and __set_name__; the setting of such a class's
__bases__, which keeps the module's classes that it derives from; and the setting of an
instance's __class__, which keeps the module's classes whose objects the instance holds."""

import abc
import sys
import textwrap
import types
import typing

import pytest

import TavironLib as tl
from hang_guard import run_child

# A class of each kind, the arguments of its constructor and a use of a made object through a
# method of the class itself.
BASES = {
    "QuantumCircuit": ((2, 2), lambda o: tl.QuantumCircuit.size(o) == 0),
    "QuantumRegister": ((2, "r"), lambda o: tl.QuantumRegister.size(o) == 2),
    "XGate": ((), lambda o: tl.XGate.c_if(o, 0, 1) is None),
}


class Plain:
    """A class unrelated to the module, registered with an ABC."""


def abstract_pair(base, metaclass):
    """An abstract class over `base` of `metaclass`, and a concrete class derived from it."""
    class Abstract(base, metaclass=metaclass):
        @abc.abstractmethod
        def build(self): ...

    class Concrete(Abstract):
        def build(self):
            return 1

    return Abstract, Concrete


def abc_after(base):
    class Meta(type(base), abc.ABCMeta):
        pass
    return abstract_pair(base, Meta)


def abc_before(base):
    class Meta(abc.ABCMeta, type(base)):
        pass
    return abstract_pair(base, Meta)


ABC_FORMS = {"abc.ABCMeta after the module's metaclass": abc_after,
             "abc.ABCMeta before the module's metaclass": abc_before}


@pytest.mark.parametrize("form", ABC_FORMS)
@pytest.mark.parametrize("name", BASES)
def test_an_abstract_base_class_over_a_module_class(name, form):
    """The usual recipe of an abstract base class over an extension class, with the metaclasses in
    either order: the ABC's checks, registry and abstract methods are Python's; the abstract class
    makes instances as the module's classes always did (their __new__ does not check abstract
    methods)."""
    base = getattr(tl, name)
    args, use = BASES[name]
    Abstract, Concrete = ABC_FORMS[form](base)
    made = Concrete(*args)
    assert use(made) and made.build() == 1
    assert isinstance(made, Abstract) and isinstance(made, base)
    assert issubclass(Concrete, Abstract) and issubclass(Concrete, base)
    assert Abstract.__abstractmethods__ == frozenset({"build"})
    assert Concrete.__abstractmethods__ == frozenset()
    assert use(Abstract(*args))
    assert Abstract.register(Plain) is Plain
    assert issubclass(Plain, Abstract) and isinstance(Plain(), Abstract)
    assert not issubclass(Plain, base) and not issubclass(Plain, Concrete)
    assert Plain in {ref() for ref in abc._get_dump(Abstract)[0]}


def through_type_new_in_metaclass(base):
    class Meta(type(base)):
        def __new__(mcls, name, bases, namespace):
            return type.__new__(mcls, name, bases, namespace)

    class Derived(base, metaclass=Meta):
        pass
    return Derived


def through_super_new_in_metaclass(base):
    class Meta(type(base)):
        def __new__(mcls, name, bases, namespace, **keywords):
            return super().__new__(mcls, name, bases, namespace, **keywords)

    class Derived(base, metaclass=Meta):
        pass
    return Derived


def through_metaclass_init_of_its_own(base):
    class Meta(type(base)):
        def __init__(cls, name, bases, namespace):
            pass  # not the base's

    class Derived(base, metaclass=Meta):
        pass
    return Derived


def with_generic(base):
    args, use = BASES[base.__name__]
    parameter = typing.TypeVar("parameter")

    class Derived(base, typing.Generic[parameter]):
        pass
    assert Derived.__parameters__ == (parameter,)
    made = Derived[int](*args)
    assert use(made) and made.__orig_class__ == Derived[int]
    return Derived


def with_init_subclass_keywords(base):
    class Tagged(base):
        def __init_subclass__(cls, /, tag, **keywords):
            super().__init_subclass__(**keywords)
            cls.tag = tag

    class Derived(Tagged, tag="t"):
        pass
    assert Derived.tag == "t"
    return Derived


def with_instance_made_in_init_subclass(base):
    """__init_subclass__ runs within type.__new__, before the class is initialised."""
    args, use = BASES[base.__name__]

    class Eager(base):
        def __init_subclass__(cls, **keywords):
            super().__init_subclass__(**keywords)
            assert use(cls(*args))

    class Derived(Eager):
        pass
    return Derived


def with_set_name(base):
    args, use = BASES[base.__name__]

    class Field:
        def __set_name__(self, owner, name):
            self.owner, self.name = owner, name
            assert use(owner(*args))  # the class, still within type.__new__

    class Derived(base):
        field = Field()
    assert Derived.field.owner is Derived and Derived.field.name == "field"
    return Derived


def registered_with_abc(base):
    class Interface(abc.ABC):
        pass

    class Derived(base):
        pass
    Interface.register(base)
    assert issubclass(Derived, Interface) and issubclass(base, Interface)
    assert not issubclass(Plain, Interface)
    return Derived


FORMS = {
    "a metaclass whose __new__ calls type.__new__": through_type_new_in_metaclass,
    "type.__new__ on the module's metaclass":
        lambda base: type.__new__(type(base), "Derived", (base,), {}),
    "a metaclass whose __new__ calls super().__new__": through_super_new_in_metaclass,
    "a metaclass whose __init__ does not call its base's": through_metaclass_init_of_its_own,
    "types.new_class": lambda base: types.new_class("Derived", (base,), {}),
    "the metaclass called with three arguments":
        lambda base: type(base)("Derived", (base,), {"extra": 1}),
    "typing.Generic mixed in": with_generic,
    "__init_subclass__ with a class keyword": with_init_subclass_keywords,
    "__init_subclass__ making an instance": with_instance_made_in_init_subclass,
    "__set_name__ making an instance of its owner": with_set_name,
    "registered with abc.ABC": registered_with_abc,
}


@pytest.mark.parametrize("form", FORMS)
@pytest.mark.parametrize("name", BASES)
def test_a_class_derived_in_every_way_python_makes_a_class(name, form):
    """Each way makes a class of the module's metaclass (or one derived from it) whose instances
    the base's methods work on, made again and again."""
    base = getattr(tl, name)
    args, use = BASES[name]
    derived = FORMS[form](base)
    assert issubclass(derived, base)
    assert issubclass(type(derived), type(base))
    for _ in range(3):
        made = derived(*args)
        assert use(made) and isinstance(made, base)


# The start of the child programs below, which set an attribute that Python lets a program set
# to another class of the same layout, and an object read as another class's would end. Each
# setting prints a line: what it sets, whether it was refused with the module's TypeError, left
# by Python's own refusal or made, whether the attribute reads as it should then, and whether
# the uses of the objects work.
SETTING_PRELUDE = """
import TavironLib as tl

REFUSALS = ("change the module's classes it derives from",
            "a class of the module keeps the bases it was made with",
            "are not those whose objects the instance holds")

class Mixin:
    def extra(self):
        return "mixin"

def attempt(label, owner, name, value, *uses):
    before = getattr(owner, name)
    try:
        setattr(owner, name, value)
        outcome, expected = "set", value
    except TypeError as error:
        refused = any(refusal in str(error) for refusal in REFUSALS)
        outcome, expected = "refused" if refused else "Python's TypeError", before
    print(label, outcome, getattr(owner, name) == expected, all(use() for use in uses),
          flush=True)

QR, CR, QC = tl.QuantumRegister, tl.ClassicalRegister, tl.QuantumCircuit
"""


def assert_child_prints(program, what, outcomes):
    """Runs the prelude and `program` in a child interpreter: it ends well, printing `outcomes`."""
    run = run_child([sys.executable, "-c", SETTING_PRELUDE + textwrap.dedent(program)], what, 120)
    assert run.returncode == 0 and run.stderr == "", (run.returncode, run.stdout[-2000:],
                                                      run.stderr[-2000:])
    assert run.stdout.splitlines() == outcomes


# Each line: a class and the bases set; the uses are of instances made before and after.
BASES_PROGRAM = """
def set_bases(label, cls, bases, *uses):
    attempt(label, cls, "__bases__", bases, *uses)

class X(QR):
    pass

class Below(X):
    pass

x, below = X(2, "r"), Below(3, "s")
uses = (lambda: x.size() == 2, lambda: below.size() == 3, lambda: X(4, "t").size() == 4)
set_bases("X to QuantumCircuit", X, (QC,), *uses)
set_bases("X to a mixin and QuantumRegister", X, (Mixin, QR), *uses, lambda: x.extra() == "mixin")
set_bases("X back", X, (QR,), *uses)

class Left(QR):
    pass

class Right(QR, Mixin):
    pass

class OnCR(CR):
    pass

class Y(Left):
    pass

y = Y(3, "y")
y_uses = (lambda: y.size() == 3, lambda: Y(1).size() == 1)
set_bases("Y to a class of QuantumRegister with other bases", Y, (Right,), *y_uses,
          lambda: y.extra() == "mixin")
set_bases("Y back", Y, (Left,), *y_uses)
set_bases("Y to a class of ClassicalRegister", Y, (OnCR,), *y_uses)
set_bases("X to ClassicalRegister", X, (CR,), *uses)

class Both(QC, QR):
    def __init__(self):
        QC.__init__(self, 2, 2)
        QR.__init__(self, 5, "b")

both = Both()
both_uses = (lambda: QC.size(both) == 0 and QR.size(both) == 5, lambda: QR.size(Both()) == 5)
set_bases("Both in the other order", Both, (QR, QC), *both_uses)
set_bases("Both with one of them", Both, (QC,), *both_uses)

class OnX(tl.XGate):
    pass

gate = OnX()
gate_uses = (lambda: tl.XGate.c_if(gate, 0, 1) is None,)
set_bases("a class of XGate to its base Gate", OnX, (tl.Gate,), *gate_uses)
set_bases("a class of XGate to YGate", OnX, (tl.YGate,), *gate_uses)

Made = type.__new__(type(QR), "Made", (QR,), {})
set_bases("a class without instances to QuantumCircuit", Made, (QC,), lambda: Made(1).size() == 1)

set_bases("QuantumRegister to ClassicalRegister", QR, (CR,), *uses)
gate_made = (lambda: tl.XGate().c_if(0, 1) is None,)
set_bases("XGate to Gate and a mixin", tl.XGate, (tl.Gate, Mixin), *gate_made)
set_bases("XGate to its own bases", tl.XGate, tl.XGate.__bases__, *gate_made)

set_bases("X to a class derived from it", X, (Below,), *uses)
set_bases("X to a class", X, QC, *uses)
set_bases("X to an empty tuple", X, (), *uses)
try:
    del X.__bases__
except TypeError:
    print("X without bases: Python's TypeError", x.size() == 2)
"""

BASES_OUTCOMES = [
    "X to QuantumCircuit refused True True",
    "X to a mixin and QuantumRegister set True True",
    "X back set True True",
    "Y to a class of QuantumRegister with other bases set True True",
    "Y back set True True",
    "Y to a class of ClassicalRegister refused True True",
    "X to ClassicalRegister refused True True",
    "Both in the other order set True True",
    "Both with one of them refused True True",
    "a class of XGate to its base Gate refused True True",
    "a class of XGate to YGate refused True True",
    "a class without instances to QuantumCircuit refused True True",
    "QuantumRegister to ClassicalRegister refused True True",
    "XGate to Gate and a mixin refused True True",
    "XGate to its own bases refused True True",
    "X to a class derived from it Python's TypeError True True",
    "X to a class Python's TypeError True True",
    "X to an empty tuple Python's TypeError True True",
    "X without bases: Python's TypeError True",
]


def test_setting_bases_keeps_the_module_classes_a_class_derives_from():
    """A class's __bases__ set to bases that change the module's classes it derives from (or
    those of a class of the module itself) is refused with a TypeError that says why, and the
    instances made before and after work; bases with the same module's classes (a mixin added, a
    class of the module with other bases, two classes in the other order) are set, and back."""
    assert_child_prints(BASES_PROGRAM, "a child setting classes' bases", BASES_OUTCOMES)


# Each line: an object and the class set; the uses are of the object (and of the class set).
CLASS_PROGRAM = """
def set_class(label, obj, cls, *uses):
    attempt(label, obj, "__class__", cls, *uses)

register = QR(2, "r")
register_uses = (lambda: register.size() == 2, lambda: QR.size(register) == 2)
set_class("a QuantumRegister to ClassicalRegister", register, CR, *register_uses)
gate = QC(2, 2).h(0)
gate_uses = (lambda: tl.HGate.c_if(gate, 0, 1) is None,)
set_class("a gate made by a circuit to XGate", gate, tl.XGate, *gate_uses)
set_class("a gate made by a circuit to its base Gate", gate, tl.Gate, *gate_uses)
done = tl.JobStatus.DONE
set_class("a JobStatus to QuantumRegister", done, QR, lambda: done.name == "DONE")

class X(QR):
    pass

class Y(QR, Mixin):
    pass

class OnCR(CR):
    pass

class Slotted(QR):
    __slots__ = ()

Made = type.__new__(type(QR), "Made", (QR,), {})

x = X(2, "x")
x_uses = (lambda: x.size() == 2, lambda: QR.size(x) == 2)
set_class("a QuantumRegister to a class derived from it", register, X, *register_uses)
set_class("a QuantumRegister to such a class without a __dict__", register, Slotted,
          *register_uses)
set_class("a class of QuantumRegister to QuantumRegister", x, QR, *x_uses)
set_class("a class of QuantumRegister to another with a mixin", x, Y, *x_uses,
          lambda: x.extra() == "mixin")
set_class("a class of QuantumRegister to one without its cache entry", x, Made, *x_uses,
          lambda: Made(1).size() == 1)
set_class("a class of QuantumRegister back", x, X, *x_uses)
set_class("a class of QuantumRegister to a class of ClassicalRegister", x, OnCR, *x_uses)

class Pair(QR, CR):
    def __init__(self):
        QR.__init__(self, 2, "p")
        CR.__init__(self, 3, "c")

class PairWithMixin(QR, CR, Mixin):
    pass

class OtherPair(QR, QC):
    pass

class Reversed(CR, QR):
    pass

class OnQR(QR):
    pass

pair = Pair()
pair_uses = (lambda: QR.size(pair) == 2 and CR.size(pair) == 3,)
set_class("a class of two to one of the same two with a mixin", pair, PairWithMixin, *pair_uses,
          lambda: pair.extra() == "mixin")
set_class("a class of two to one of the same two in the other order", pair, Reversed, *pair_uses)
set_class("a class of two to one of another two", pair, OtherPair, *pair_uses)
set_class("a class of two to a class of the first alone", pair, OnQR, *pair_uses)
single = OnQR(4, "s")
set_class("a class of one to a class of two", single, Pair, lambda: single.size() == 4)

class Guarded(QR):
    def __setattr__(self, name, value):
        object.__setattr__(self, name, value)

class Cooperative(QR):
    def __setattr__(self, name, value):
        super().__setattr__(name, value)

guarded = Guarded(2, "g")
guarded_uses = (lambda: guarded.size() == 2,)
set_class("through object.__setattr__ to a class of ClassicalRegister", guarded, OnCR,
          *guarded_uses)
set_class("through object.__setattr__ to another class of QuantumRegister", guarded, Cooperative,
          *guarded_uses)
set_class("through super().__setattr__ to a class of ClassicalRegister", guarded, OnCR,
          *guarded_uses)
set_class("through super().__setattr__ back", guarded, Guarded, *guarded_uses)

class Plain:
    pass

set_class("a class of QuantumRegister to an unrelated class", x, Plain, *x_uses)
set_class("a QuantumRegister to a value that is no class", register, 5, *register_uses)
try:
    del register.__class__
except TypeError:
    print("a QuantumRegister's __class__ deleted: Python's TypeError", register.size() == 2)
"""

# Where Python alone took the setting (acb0320), the objects were read as another class's.
CLASS_OUTCOMES = [
    "a QuantumRegister to ClassicalRegister refused True True",
    "a gate made by a circuit to XGate refused True True",
    "a gate made by a circuit to its base Gate refused True True",
    "a JobStatus to QuantumRegister refused True True",
    "a QuantumRegister to a class derived from it Python's TypeError True True",
    "a QuantumRegister to such a class without a __dict__ Python's TypeError True True",
    "a class of QuantumRegister to QuantumRegister Python's TypeError True True",
    "a class of QuantumRegister to another with a mixin set True True",
    "a class of QuantumRegister to one without its cache entry set True True",
    "a class of QuantumRegister back set True True",
    "a class of QuantumRegister to a class of ClassicalRegister refused True True",
    "a class of two to one of the same two with a mixin set True True",
    "a class of two to one of the same two in the other order refused True True",
    "a class of two to one of another two refused True True",
    "a class of two to a class of the first alone refused True True",
    "a class of one to a class of two refused True True",
    "through object.__setattr__ to a class of ClassicalRegister refused True True",
    "through object.__setattr__ to another class of QuantumRegister set True True",
    "through super().__setattr__ to a class of ClassicalRegister refused True True",
    "through super().__setattr__ back set True True",
    "a class of QuantumRegister to an unrelated class refused True True",
    "a QuantumRegister to a value that is no class Python's TypeError True True",
    "a QuantumRegister's __class__ deleted: Python's TypeError True",
]


def test_setting_an_instances_class_keeps_the_module_classes_it_holds():
    """An object's __class__ set to a class whose module's classes (in their order) are not
    those whose objects it holds is refused with a TypeError that says why, however the setting
    is reached (an attribute set, a class's __setattr__ through object.__setattr__ or
    super().__setattr__), and the object works afterwards; a class of the same module's classes
    (a mixin added, a class made without its cache entry) is set and back; Python's own refusals
    (layout, deallocation, a value that is no class, deletion) stay Python's."""
    assert_child_prints(CLASS_PROGRAM, "a child setting objects' classes", CLASS_OUTCOMES)


class Noted(tl.QuantumRegister):
    pass


class NotedThroughObject(tl.QuantumRegister):
    def __setattr__(self, name, value):
        object.__setattr__(self, name, value)


class NotedThroughSuper(tl.QuantumRegister):
    def __setattr__(self, name, value):
        super().__setattr__(name, value)


def note(cls):
    made = cls(2, "n")
    made.note = 1
    noted = made.note
    del made.note
    return noted, hasattr(made, "note")


def set_refused(obj, name):
    try:
        setattr(obj, name, 1)
    except AttributeError as error:
        return str(error)


# Each way of setting another attribute than __class__, and what it gives as before (the
# messages as Python words them: 3.12 adds to the first, 3.13 names the property, and
# before 3.11 a property without a setter gives no more than "can't set attribute").
OTHER_ATTRIBUTES = {
    "an attribute of an instance of a derived class": (lambda: note(Noted), (1, False)),
    "through object.__setattr__ in a derived class's __setattr__":
        (lambda: note(NotedThroughObject), (1, False)),
    "through super().__setattr__": (lambda: note(NotedThroughSuper), (1, False)),
    "an unknown attribute of a module class's instance":
        (lambda: set_refused(tl.QuantumRegister(2, "r"), "note").startswith(
            "'TavironLib.QuantumRegister' object has no attribute 'note'"), True),
    "a property without a setter":
        (lambda: set_refused(tl.QuantumCircuit(2, 2), "global_phase").endswith(
            "of 'QuantumCircuit' object has no setter" if sys.version_info >= (3, 11)
            else "can't set attribute"), True),
}


@pytest.mark.parametrize("way", OTHER_ATTRIBUTES)
def test_other_attributes_of_instances_are_set_as_before(way):
    action, expected = OTHER_ATTRIBUTES[way]
    assert action() == expected
