#ifndef TAVIRON_BINDINGS_SLOW_PATH_WARNING_H
#define TAVIRON_BINDINGS_SLOW_PATH_WARNING_H

namespace taviron::python {

// Warns once (RuntimeWarning, from the calling line) when the simulator
// found that it cannot open OpenBLAS and so decomposes its large matrices
// by a slower method, naming the library it looked for. Called after the
// calls that run or hand out a run. Raises when the program has turned
// warnings into errors.
void WarnOfSlowDecompositions();

}  // namespace taviron::python

#endif
