#ifndef TAVIRON_CIRCUIT_GATE_METHODS_H
#define TAVIRON_CIRCUIT_GATE_METHODS_H

// The tables of QuantumCircuit's gate methods, one row a method (or a method
// with its _list and _register forms).
//
// The two-qubit gate methods. The rows
// declare the methods (quantum_circuit.h), define them
// (quantum_circuit_two_qubit_gates.cc), call them by gate id
// (append_gate.cc), bind them to Python in this order
// (bindings/circuit/two_qubit_gate_methods.cc) and drive the tests that
// walk them. gate_index.txt lists what every table here generates (kept
// current by GateIndexTest), so that `grep "QuantumCircuit::iswap("` finds
// its row.
//
// A row: method, gate id (GateId), handle class, argument shape, Python
// docstring, matrix. The matrix is 4x4 over the basis index
// 2 * (second qubit) + (first qubit), so the first qubit (the control of a
// controlled gate) is the low bit; it is an expression that may read the
// shape's angles (theta, phi, lambda, gamma), the constants
// (GateMatrixConstants, as Constants()), the matrix functions of
// gate_matrices.h, or be written out entry by entry as RowMajor4x4({...})
// with the entries kRoot (the double nearest 1/sqrt(2)), kHalf and kI.
//
// Argument shapes: the gate's angles, then its two qubits, then a label.
//   Controlled           (control_qubit, target_qubit)
//   ControlledTheta      (theta, control_qubit, target_qubit)
//   ControlledU          (theta, phi, lambda, gamma, control_qubit, target_qubit)
//   ControlledU3         (theta, phi, lambda, control_qubit, target_qubit)
//   Pair                 (qubit1, qubit2)
//   PairTheta            (theta, qubit1, qubit2)
#define TAVIRON_TWO_QUBIT_GATE_METHODS(X)                                                     \
  X(cx, kCX, CXGate, Controlled, "Implements the controlled-x gate", Constants().MatrixCX)    \
  X(cy, kCY, CYGate, Controlled, "Implements the controlled-y gate", Constants().MatrixCY)    \
  X(cz, kCZ, CZGate, Controlled, "Implements the controlled-z gate", Constants().MatrixCZ)    \
  X(ch, kCH, CHGate, Controlled, "Implements the controlled-h gate", Constants().MatrixCH)    \
  X(cnot, kCX, CXGate, Controlled, "Implements the controlled-not gate",                      \
    Constants().MatrixCX)                                                                      \
  X(cp, kCP, CPGate, ControlledTheta, "Implements the controlled-phase gate", CPMatrix(theta)) \
  X(cs, kCS, CSGate, Controlled, "Implements the controlled-s gate", Constants().MatrixCS)    \
  X(csdg, kCSdg, CSdgGate, Controlled, "Implements the controlled-sdg gate",                  \
    Constants().MatrixCSdg)                                                                    \
  X(csx, kCSX, CSXGate, Controlled, "Implements the controlled-sx gate",                      \
    Constants().MatrixCSX)                                                                     \
  X(crx, kCRX, CRXGate, ControlledTheta, "Implements the controlled-rx gate", CRXMatrix(theta)) \
  X(cry, kCRY, CRYGate, ControlledTheta, "Implements the controlled-ry gate", CRYMatrix(theta)) \
  X(crz, kCRZ, CRZGate, ControlledTheta, "Implements the controlled-rz gate", CRZMatrix(theta)) \
  X(cu, kCU, CUGate, ControlledU, "Implements the controlled-u gate",                         \
    CUMatrix(theta, phi, lambda, gamma))                                                       \
  X(dcx, kDCX, DCXGate, Pair, "Implements the dcx gate", Constants().MatrixDCX)               \
  X(ecr, kECR, ECRGate, Pair, "Implements the ecr gate", ECRMatrix())                         \
  X(iswap, kISwap, ISWAPGate, Pair, "Implements the iswap gate", Constants().MatrixISWAP)     \
  X(rxx, kRXX, RXXGate, PairTheta, "Implements the rxx gate", RXXMatrix(theta))               \
  X(ryy, kRYY, RYYGate, PairTheta, "Implements the ryy gate", RYYMatrix(theta))               \
  X(rzx, kRZX, RZXGate, PairTheta, "Implements the rzx gate", RZXMatrix(theta))               \
  X(rzz, kRZZ, RZZGate, PairTheta, "Implements the rzz gate", RZZMatrix(theta))               \
  X(swap, kSwap, SWAPGate, Pair, "Implements the swap gate", Constants().MatrixSWAP)          \
  X(cu1, kCU1, CU1Gate, ControlledTheta, "Implements the controlled-u1 gate",                 \
    CU1Matrix(theta)) /* the angle itself, not its phase, sits in (3,3) */                     \
  X(cu3, kCU3, CU3Gate, ControlledU3, "Implements the controlled-u3 gate",                    \
    CU3Matrix(theta, phi, lambda))

// What each argument shape contributes to a row's method: its angle
// parameters and the same angles as arguments (each followed by a comma),
// and the Python names of all its parameters after self.
#define TAVIRON_SHAPE_ANGLES_Controlled
#define TAVIRON_SHAPE_ANGLE_ARGUMENTS_Controlled
#define TAVIRON_SHAPE_PYTHON_NAMES_Controlled "control_qubit", "target_qubit", "label"
#define TAVIRON_SHAPE_ANGLES_ControlledTheta double theta,
#define TAVIRON_SHAPE_ANGLE_ARGUMENTS_ControlledTheta theta,
#define TAVIRON_SHAPE_PYTHON_NAMES_ControlledTheta \
  "theta", "control_qubit", "target_qubit", "label"
#define TAVIRON_SHAPE_ANGLES_ControlledU double theta, double phi, double lambda, double gamma,
#define TAVIRON_SHAPE_ANGLE_ARGUMENTS_ControlledU theta, phi, lambda, gamma,
#define TAVIRON_SHAPE_PYTHON_NAMES_ControlledU \
  "theta", "phi", "lambda", "gamma", "control_qubit", "target_qubit", "label"
#define TAVIRON_SHAPE_ANGLES_ControlledU3 double theta, double phi, double lambda,
#define TAVIRON_SHAPE_ANGLE_ARGUMENTS_ControlledU3 theta, phi, lambda,
#define TAVIRON_SHAPE_PYTHON_NAMES_ControlledU3 \
  "theta", "phi", "lambda", "control_qubit", "target_qubit", "label"
#define TAVIRON_SHAPE_ANGLES_Pair
#define TAVIRON_SHAPE_ANGLE_ARGUMENTS_Pair
#define TAVIRON_SHAPE_PYTHON_NAMES_Pair "qubit1", "qubit2", "label"
#define TAVIRON_SHAPE_ANGLES_PairTheta double theta,
#define TAVIRON_SHAPE_ANGLE_ARGUMENTS_PairTheta theta,
#define TAVIRON_SHAPE_PYTHON_NAMES_PairTheta "theta", "qubit1", "qubit2", "label"

// The one-qubit gates whose matrix is a constant, each with its _list and
// _register forms, defined in quantum_circuit_one_qubit_constant_gates.cc
// and bound to Python, in this order, under each of its Python names
// (bindings/circuit/one_qubit_gate_methods.cc).
// method, appender, gate id (GateId), constant matrix, handle class,
// (Python names), docstring
#define TAVIRON_CONSTANT_ONE_QUBIT_GATES(X)                                              \
  X(h, AppendH, kH, MatrixH, HGate, ("h"), "Implements the Hadamard gate")               \
  X(x, AppendX, kX, MatrixX, XGate, ("x"), "Implements the x gate")                      \
  X(i, AppendI, kI, MatrixI, IGate, ("i", "id"), "Implements the identity gate")         \
  X(t, AppendT, kT, MatrixT, TGate, ("t"), "Implements the t gate")                      \
  X(s, AppendS, kS, MatrixS, SGate, ("s"), "Implements the s gate")                      \
  X(tdg, AppendTdg, kTdg, MatrixTdg, TdgGate, ("tdg"), "Implements the tdg gate")        \
  X(sdg, AppendSdg, kSdg, MatrixSdg, SdgGate, ("sdg"), "Implements the sdg gate")        \
  X(sx, AppendSX, kSX, MatrixSX, SXGate, ("sx"), "Implements the sx gate")               \
  X(sxdg, AppendSXdg, kSXdg, MatrixSXdg, SXdgGate, ("sxdg"), "Implements the sxdg gate") \
  X(y, AppendY, kY, MatrixY, YGate, ("y"), "Implements the y gate")                      \
  X(z, AppendZ, kZ, MatrixZ, ZGate, ("z"), "Implements the z gate")

// The one-qubit gates whose matrix is computed from their angles, each with
// its _list and _register forms, defined in
// quantum_circuit_computed_one_qubit_gates.cc and bound to Python in this
// order (bindings/circuit/one_qubit_gate_methods.cc).
// method, appender, handle class, (angle parameters), (angle arguments),
// (Python names of the angles), docstring
#define TAVIRON_COMPUTED_ONE_QUBIT_GATES(X)                                                \
  X(p, AppendP, PhaseGate, (double theta), (theta), ("theta"), "Implements the phase gate") \
  X(r, AppendR, RGate, (double theta, double phi), (theta, phi), ("theta", "phi"),          \
    "Implements the rotation gate r")                                                       \
  X(rv, AppendRV, RVGate, (double vx, double vy, double vz), (vx, vy, vz),                  \
    ("vx", "vy", "vz"), "Implements the rv gate")                                           \
  X(rx, AppendRX, RXGate, (double theta), (theta), ("theta"), "Implements the rx gate")     \
  X(ry, AppendRY, RYGate, (double theta), (theta), ("theta"), "Implements the ry gate")     \
  X(rz, AppendRZ, RZGate, (double phi), (phi), ("phi"), "Implements the rz gate")           \
  X(u, AppendU, UGate, (double theta, double phi, double lambda), (theta, phi, lambda),     \
    ("theta", "phi", "lambda"), "Implements the u gate")                                    \
  X(u0, AppendU0, U0Gate, (double gamma), (gamma), ("gamma"),                               \
    "Implements the U0 gate, which is the same as the identity gate")                       \
  X(u1, AppendU1, U1Gate, (double lambda), (lambda), ("lambda"), "Implements the u1 gate")  \
  X(u2, AppendU2, U2Gate, (double phi, double lambda), (phi, lambda), ("phi", "lambda"),    \
    "Implements the u2 gate")                                                               \
  X(u3, AppendU3, U3Gate, (double theta, double phi, double lambda), (theta, phi, lambda),  \
    ("theta", "phi", "lambda"), "Implements the u3 gate")

// The multi-controlled rotations, defined in
// quantum_circuit_multi_controlled_gates.cc: method, handle class, default
// label, plan.
#define TAVIRON_MULTI_CONTROLLED_ROTATIONS(X)  \
  X(mcrx, MCRXGate, "mcrx", RotationXPlan)     \
  X(mcry, MCRYGate, "mcry", RotationYPlan)     \
  X(mcrz, MCRZGate, "mcrz", RotationZPlan)

#endif
