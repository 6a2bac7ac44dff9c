"""When the module cannot open OpenBLAS it decomposes large matrices by a slower method, and says
so once with a RuntimeWarning naming the library. A copy of the module in a folder of its own
does not find the library, which the installed module finds beside it."""

import json
import os
import shutil
import sys
import textwrap

import pytest
import scipy_openblas32

import TavironLib as tl
from hang_guard import run_child

TESTS = os.path.dirname(os.path.abspath(__file__))

CHILD = """
    import json, sys, time, warnings
    sys.path.insert(0, sys.argv[1])
    import TavironLib as tl
    sys.path.insert(1, sys.argv[3])
    mode = sys.argv[2]

    from circuit_reference import ry_cx_brickwork
    qc = ry_cx_brickwork(12, 12)  # bonds wider than the small decomposition takes
    totals = []
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        backend = tl.BackendV2()
        for _ in range(3):
            job = backend.run(qc, shots=20, mode=mode)
            while job.status() != tl.JobStatus.DONE:
                time.sleep(0.01)
            totals.append(sum(job.result().get_counts().values()))
    print(json.dumps({"module": tl.__file__, "totals": totals,
                      "warnings": [[w.category.__name__, str(w.message)] for w in caught]}))
    """

MISSING = ["RuntimeWarning",
           f"TavironLib could not open the linear algebra library {scipy_openblas32.get_library(True)} "
           "(OpenBLAS, from the scipy-openblas32 package); large matrices are decomposed by a slower "
           "method"]


@pytest.mark.parametrize("mode", ["sync", "async"])
@pytest.mark.parametrize("library_found", [True, False])
def test_a_missing_linear_algebra_library_is_named_once(tmp_path, mode, library_found):
    folder = tmp_path / "lone"
    folder.mkdir()
    if not library_found:
        shutil.copy(tl.__file__, folder)
    run = run_child([sys.executable, "-c", textwrap.dedent(CHILD), str(folder), mode, TESTS],
                    f"a child's {mode} runs of large decompositions", 300)
    assert run.returncode == 0, run.stderr
    outcome = json.loads(run.stdout.splitlines()[-1])
    assert outcome["module"].startswith(str(folder)) != library_found
    assert outcome["totals"] == [20, 20, 20]
    assert outcome["warnings"] == ([] if library_found else [MISSING])
