"""Every Python block of the README runs against the built module and prints
what its comments say, and the claims of its prose that no block shows are
checked against the module too (at the end).

A block is a fenced block marked `python`. It runs whole, in a fresh
namespace, with a settings folder and working folder of its own. A `print`
line may end in a comment that states its output:
  `# prints <literal>`: the printed value equals the Python literal;
  `# e.g. <literal>`: a sample of a random result: a printed dict has keys
  among the sample's and the same total of values; anything else has the
  sample's type.
"""

import ast
import pathlib
import re
import sys
import textwrap

import pytest

import TavironLib as tl
from hang_guard import run_child

README = pathlib.Path(__file__).resolve().parent.parent / "README.md"
# A block may sit indented inside a list item; its lines are dedented.
BLOCK = re.compile(r"^( *)```python\n(.*?)^\1```", re.M | re.S)
CLAIM = re.compile(r"^\s*print\(.*\)\s*# (prints|e\.g\.) (.+)$")


def readme_blocks():
    text = README.read_text(encoding="utf-8")
    found = []
    for match in BLOCK.finditer(text):
        line = text.count("\n", 0, match.start()) + 2  # the block's first line in the file
        code = textwrap.dedent(match.group(2))
        found.append(pytest.param(code, id=f"README.md:{line}"))
    return found


def claims(code):
    """Line number in the block -> (kind, expected value) of each print claim."""
    found = {}
    for number, line in enumerate(code.splitlines(), start=1):
        match = CLAIM.match(line)
        if match:
            found[number] = (match.group(1), ast.literal_eval(match.group(2)))
    return found


def check_claim(kind, expected, printed):
    if kind == "prints":
        assert printed == expected
    elif isinstance(expected, dict):
        assert isinstance(printed, dict) and set(printed) <= set(expected)
        assert sum(printed.values()) == sum(expected.values())
    else:
        assert type(printed) is type(expected)


def test_readme_has_python_blocks():
    assert readme_blocks()


@pytest.mark.parametrize("code", readme_blocks())
def test_readme_block(code, tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    monkeypatch.setenv("APPDATA", str(tmp_path))
    printed = {}

    def recording_print(*values, **options):
        line = sys._getframe(1).f_lineno
        printed.setdefault(line, []).append(values[0] if len(values) == 1 else values)
        print(*values, **options)

    namespace = {"__name__": "__readme__", "print": recording_print}
    exec(compile(code, "README block", "exec"), namespace)
    for line, (kind, expected) in claims(code).items():
        assert line in printed, f"line {line} of the block printed nothing"
        for value in printed[line]:
            check_claim(kind, expected, value)


# Claims of the README's prose that no block shows. Each test finds the
# claim's own words in the README, however they are wrapped, and does what
# they say; a message that the README quotes is the module's, with each
# "..." standing for a number.

READER_HEAD = 'OPENQASM 2.0;\ninclude "qelib1.inc";\n'


def prose():
    return " ".join(README.read_text(encoding="utf-8").split())


def assert_refused_as_quoted(text, quoted):
    pattern = "^" + re.escape(quoted).replace(re.escape("..."), r"\d+") + "$"
    with pytest.raises(RuntimeError) as raised:
        tl.qasm2().loads(text)
    assert re.match(pattern, str(raised.value)), (str(raised.value), quoted)


def instruction_lines(qc):
    return qc.qasm().split("// Instructions\n")[1].splitlines()


def test_the_standard_gates_read_with_or_without_the_include():
    refusal = 'Default include file "qelib1.inc" is not included.'
    assert ('knows the standard gates of qelib1.inc whether a program includes it or not: '
            '`include "qelib1.inc";` matters only to `strict=True`, which refuses a program '
            f'without it ("{refusal}")') in prose()
    body = "qreg q[2];\nh q[0];\ncx q[0], q[1];\nu3(0.1, 0.2, 0.3) q[1];\n"
    included = tl.qasm2().loads(READER_HEAD + body, strict=True)
    assert instruction_lines(tl.qasm2().loads("OPENQASM 2.0;\n" + body)) == \
        instruction_lines(included) == ["h q[0];", "cx q[0], q[1];", "u(0.1, 0.2, 0.3) q[1];"]
    with pytest.raises(RuntimeError) as raised:
        tl.qasm2().loads("OPENQASM 2.0;\n" + body, strict=True)
    assert str(raised.value) == refusal + "\n"


def test_an_exponent_reads_only_after_a_point():
    in_a_statement = "Error Error in arithmatic expression in line ... at ..."
    in_a_body = "Error Invalid parameter in line ... at ..."
    assert (f'`1.0e-3` and `1.e-3` read, `1e-3` is refused ("{in_a_statement}", or inside a '
            "gate's body, where it reads as a parameter name the gate lacks, "
            f'"{in_a_body}")') in prose()
    for number in ("1.0e-3", "1.e-3"):
        qc = tl.qasm2().loads(READER_HEAD + f"qreg q[1];\nrx({number}) q[0];\n")
        assert instruction_lines(qc) == ["rx(0.001) q[0];"]
    assert_refused_as_quoted(READER_HEAD + "qreg q[1];\nrx(1e-3) q[0];\n", in_a_statement)
    assert_refused_as_quoted(READER_HEAD + "qreg q[1];\ngate g a { rx(1e-3) a; }\ng q[0];\n",
                             in_a_body)


PARAMETER_NAMES_REFUSED = ["t", "s", "x", "ecr", "reset", "pi", "e", "sin"]


@pytest.mark.parametrize("name", PARAMETER_NAMES_REFUSED)
def test_a_parameter_named_like_a_word_of_the_language_is_refused(name):
    refusal = "Error Parameter expected in line ... at ..."
    names = ", ".join(f"`{n}`" for n in PARAMETER_NAMES_REFUSED[3:])
    assert ("Nor can a gate's parameter be named like a word of the language (a standard gate "
            f"such as `t`, `s` or `x`, {names}): `gate g(t) a {{ rz(t) a; }}` is refused "
            f'("{refusal}")') in prose()
    assert_refused_as_quoted(
        READER_HEAD + f"qreg q[1];\ngate g({name}) a {{ rz({name}) a; }}\ng(0.5) q[0];\n", refusal)
    # The same gate with a parameter of another name reads.
    qc = tl.qasm2().loads(READER_HEAD + "qreg q[1];\ngate g(t0) a { rz(t0) a; }\ng(0.5) q[0];\n")
    assert qc.size() == 1


def test_a_drawing_file_starts_with_the_byte_order_mark(tmp_path, capsys):
    assert ("A drawing file is UTF-16LE, starting with the byte-order mark (bytes FF FE), "
            "with `\\n` line ends.") in prose()
    qc = tl.QuantumCircuit(1)
    qc.h(0)
    qc.draw(filename=str(tmp_path / "drawing.txt"))
    data = (tmp_path / "drawing.txt").read_bytes()
    assert data[:2] == b"\xff\xfe"
    text = data[2:].decode("utf-16-le")
    assert text.endswith("\n") and "\r" not in text
    assert text == capsys.readouterr().out


# A barrier over ten million qubits, under an address-space limit of a
# gigabyte more than the child has mapped.
BARRIER_UNDER_A_LIMIT = textwrap.dedent("""
    import resource, TavironLib as tl
    items = [0] * 10**7
    mapped = int(open("/proc/self/statm").read().split()[0]) * 4096
    resource.setrlimit(resource.RLIMIT_AS, (mapped + (1 << 30), resource.RLIM_INFINITY))
    try:
        tl.QuantumCircuit(2).barrier(items)
        print("accepted")
    except MemoryError as error:
        print(error)
    """)


def test_the_memory_examples_are_refused_saying_what_they_need():
    assert ("(`mcx` with thirty controls needs 1391.6 GB; a barrier over a list of ten million "
            "qubits needs 3.2 GB, refused only where the process may take less) raise "
            "MemoryError saying how much they need") in prose()
    # More than any machine gives.
    with pytest.raises(MemoryError, match="^A multi-controlled gate of 30 controls needs 1391.6 GB, "):
        tl.QuantumCircuit(31).mcx(list(range(30)), 30)
    child = run_child([sys.executable, "-c", BARRIER_UNDER_A_LIMIT],
                      "a child's barrier under an address-space limit", 120)
    assert child.returncode == 0, child.stderr
    assert child.stdout.startswith("A barrier over a list of 10000000 qubits needs 3.2 GB, more than ")


def test_a_simulation_that_runs_out_of_memory_fails_as_said():
    from test_out_of_memory_runs import (ROOMS, UNDER_ADDRESS_SANITIZER,
                                         assert_runs_out_of_memory_cleanly)
    if UNDER_ADDRESS_SANITIZER:
        pytest.skip("an address-space limit means nothing under AddressSanitizer")
    assert ("A simulation that runs out of that memory partway raises MemoryError naming the limit "
            "it met (a synchronous run) or ends its job in ERROR, whose state readouts give that "
            "reason.") in prose()
    for mode in ("sync", "async"):
        assert_runs_out_of_memory_cleanly("per shot", mode, ROOMS[0])


def test_an_import_inside_a_sub_interpreter_fails_as_said():
    from sub_interpreter_programs import IMPORT_PROGRAM, import_lines
    pytest.importorskip("_testcapi", reason="makes its sub-interpreter through CPython's _testcapi")
    assert ("It runs in the main interpreter only. An import inside a sub-interpreter (one that an "
            "embedding application makes, `_testcapi.run_in_subinterp`, or the interpreters module of "
            "CPython 3.12 and later) raises ImportError at once, and the process goes on: the main "
            "interpreter imports and runs the module before and after.") in prose()
    child = run_child([sys.executable, "-c", IMPORT_PROGRAM, "main first"],
                      "a child importing the module inside a sub-interpreter", 300)
    assert (child.returncode, child.stdout.splitlines(), child.stderr) == \
        (0, import_lines("main first"), "")


def test_an_object_keeps_the_module_classes_it_was_made_of_as_said():
    class Mixin:
        pass

    class OnRegister(tl.QuantumRegister):
        pass

    on_register = OnRegister(2, "r")
    OnRegister.__bases__ = (Mixin, tl.QuantumRegister)
    for refused in [lambda: setattr(OnRegister, "__bases__", (tl.QuantumCircuit,)),
                    lambda: setattr(tl.QuantumRegister, "__bases__", tl.QuantumRegister.__bases__),
                    lambda: setattr(on_register, "__class__", tl.QuantumRegister),
                    lambda: setattr(tl.QuantumRegister(2, "s"), "__class__", tl.ClassicalRegister)]:
        with pytest.raises(TypeError):
            refused()
    assert isinstance(on_register, Mixin) and on_register.size() == 2
