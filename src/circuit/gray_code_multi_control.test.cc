/*
 * Checks the records that AppendGrayCodeMultiControl writes into a caller's body list: the order
 * of the leaves and CX records for a control list, their counts, labels and angles, the refusals
 * that leave both body and circuit untouched, and the parameters and matrix of the controlled-U
 * leaf. The circuit passed in only has qubits marked active. The records go to body, and the
 * circuit's instruction list stays empty.
 */
#include "circuit/gray_code_multi_control.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "circuit/quantum_circuit.h"
#include "circuit/testing/dense_unitary.h"
#include "foundation/exceptions.h"
#include "foundation/memory_budget.h"
#include "foundation/testing/gate_id_printer.h"

namespace taviron {

namespace {

constexpr GateId kCX = GateId::kCX;

// One expected record: a CX (control, target) or a leaf on (control, t)
// with angle sign * x / 2^(n-1).
struct Expected {
  bool leaf;
  uint64_t first;
  uint64_t second;
  // For a leaf, sign is +1 or -1. CX rows pass 0, which ExpectRecords does not read.
  int sign;
};

// Compares body record by record. A leaf must be a kLeafCU1 whose one parameter is sign * step,
// and a CX must carry no parameters, so this helper fits only tests whose leaf kind is kLeafCU1.
void ExpectRecords(const GateRecordList& body,
                   const std::vector<Expected>& expected, double step) {
  ASSERT_EQ(body.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i + 1));
    const GateRecord& record = *body[i];
    EXPECT_EQ(record.qubits,
              (std::vector<uint64_t>{expected[i].first, expected[i].second}));
    if (expected[i].leaf) {
      EXPECT_EQ(record.gate_type, kLeafCU1);
      EXPECT_EQ(record.params, std::vector<double>{expected[i].sign * step});
    } else {
      EXPECT_EQ(record.gate_type, kCX);
      EXPECT_TRUE(record.params.empty());
    }
  }
}

// Three controls give a step of 1.0 / 2^2 = 0.25. They also give 2^3 - 1 = 7 leaves and 2^3 - 2 =
// 6 CX records, 13 in all, with the leaf signs alternating from +.
TEST(GrayCodeMultiControlTest, ThreeControlsFollowTheGrayCodeOrder) {
  QuantumCircuit circuit(6, 6);
  GateRecordList body;
  const uint64_t c0 = 1, c1 = 3, c2 = 4, t = 0;
  ASSERT_EQ(AppendGrayCodeMultiControl(circuit, 1.0, {c0, c1, c2}, t, kLeafCU1,
                                       {}, body, "L"),
            0);
  ExpectRecords(body,
                {{true, c2, t, +1},
                 {false, c2, c1, 0},
                 {true, c1, t, -1},
                 {false, c2, c1, 0},
                 {true, c1, t, +1},
                 {false, c1, c0, 0},
                 {true, c0, t, -1},
                 {false, c2, c0, 0},
                 {true, c0, t, +1},
                 {false, c1, c0, 0},
                 {true, c0, t, -1},
                 {false, c2, c0, 0},
                 {true, c0, t, +1}},
                0.25);
  // Every record carries the label passed in. The circuit's own instruction list gets nothing.
  for (const GateRecordPtr& record : body) EXPECT_EQ(record->label, "L");
  EXPECT_TRUE(circuit.gates().empty());
}

// Two controls at angle 2.0 give a step of 2.0 / 2 = 1.0, with three leaves and two CX records.
// The first leaf sits on the last control, 2.
TEST(GrayCodeMultiControlTest, TwoControls) {
  QuantumCircuit circuit(3, 3);
  GateRecordList body;
  ASSERT_EQ(AppendGrayCodeMultiControl(circuit, 2.0, {0, 2}, 1, kLeafCU1, {},
                                       body, ""),
            0);
  ExpectRecords(body,
                {{true, 2, 1, +1},
                 {false, 2, 0, 0},
                 {true, 0, 1, -1},
                 {false, 2, 0, 0},
                 {true, 0, 1, +1}},
                1.0);
}

// For one to six controls there are 2^n - 1 leaves and 2^n - 2 CX records (n = 3 gives 7 and 6).
// The body starts with a leaf, and every control and the target end up marked active.
TEST(GrayCodeMultiControlTest, CountsLeavesAndCXRecords) {
  for (uint64_t n = 1; n <= 6; ++n) {
    SCOPED_TRACE("controls " + std::to_string(n));
    QuantumCircuit circuit(n + 1, 0);
    std::vector<uint64_t> controls;
    for (uint64_t k = 1; k <= n; ++k) controls.push_back(k);
    GateRecordList body;
    ASSERT_EQ(AppendGrayCodeMultiControl(circuit, 1.0, controls, 0,
                                         kLeafControlledPhase, {}, body, ""),
              0);
    size_t leaves = 0, cx = 0;
    for (const GateRecordPtr& record : body) {
      (record->gate_type == kCX ? cx : leaves) += 1;
    }
    EXPECT_EQ(leaves, (size_t{1} << n) - 1);
    EXPECT_EQ(cx, (size_t{1} << n) - 2);
    EXPECT_NE(body.front()->gate_type, kCX);
    for (uint64_t q = 0; q <= n; ++q) EXPECT_EQ(circuit.active_qubits()[q], 1);
  }
}

TEST(GrayCodeMultiControlTest, RefusalsAppendNothing) {
  QuantumCircuit circuit(40, 0);
  GateRecordList body;
  std::vector<uint64_t> thirty_three;
  for (uint64_t k = 1; k <= 33; ++k) thirty_three.push_back(k);
  const std::vector<uint64_t> thirty_two(thirty_three.begin(),
                                         thirty_three.end() - 1);

  // A kind that is no leaf kind (CX) is refused with a status return, not an exception.
  EXPECT_EQ(AppendGrayCodeMultiControl(circuit, 1.0, {1, 2}, 0, GateId::kCX, {}, body,
                                       ""),
            kUnknownLeafKindStatus);
  // Pins the status to its exact bit pattern, so any change to the constant fails here.
  EXPECT_EQ(kUnknownLeafKindStatus, static_cast<int32_t>(0x80000012u));
  // Without controls there is no leaf, so neither the kind nor the leaf
  // parameters are looked at.
  EXPECT_EQ(AppendGrayCodeMultiControl(circuit, 1.0, {}, 0, GateId::kCX, {}, body, ""),
            0);
  EXPECT_EQ(AppendGrayCodeMultiControl(circuit, 1.0, {}, 0, kLeafControlledU,
                                       {}, body, ""),
            0);

  // kLeafControlledU reads three leaf parameters (phi, lambda, gamma), so two lead to
  // std::out_of_range.
  try {
    AppendGrayCodeMultiControl(circuit, 1.0, {1, 2}, 0, kLeafControlledU,
                               {0.0, 0.0}, body, "");
    ADD_FAILURE() << "fewer than three leaf parameters accepted";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "invalid vector subscript");
  }

  // 33 controls are refused with std::out_of_range, while 32 controls pass this limit and reach
  // the memory-budget check below.
  try {
    AppendGrayCodeMultiControl(circuit, 1.0, thirty_three, 0, kLeafCU1, {},
                               body, "");
    ADD_FAILURE() << "33 controls accepted";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "invalid string position");
  }

  // 2^33 - 3 records cannot fit in any memory: refused before building.
  EXPECT_THROW(AppendGrayCodeMultiControl(circuit, 1.0, thirty_two, 0,
                                          kLeafCU1, {}, body, ""),
               MemoryBudgetError);

  // Every refusal above leaves body empty and no qubit marked active.
  EXPECT_TRUE(body.empty());
  for (int64_t flag : circuit.active_qubits()) EXPECT_EQ(flag, 0);
}

// The even-parity cu leaf is cu(E, -lambda, -phi, gamma): phi and lambda are
// swapped and negated but gamma is kept, so it is the inverse of the odd
// leaf only for gamma 0, which is what every gate method passes.
TEST(GrayCodeMultiControlTest, EvenCULeafKeepsGamma) {
  QuantumCircuit circuit(3, 0);
  GateRecordList body;
  ASSERT_EQ(AppendGrayCodeMultiControl(circuit, 0.8, {0, 1}, 2,
                                       kLeafControlledU, {0.1, 0.2, 0.3},
                                       body, ""),
            0);
  // Two controls at 0.8 give a step of 0.4 and five records: leaves at indices 0, 2 and 4, and CX
  // at 1 and 3.
  ASSERT_EQ(body.size(), 5u);
  EXPECT_EQ(body[0]->params, (std::vector<double>{0.4, 0.1, 0.2, 0.3}));
  EXPECT_EQ(body[2]->params, (std::vector<double>{-0.4, -0.2, -0.1, 0.3}));
  EXPECT_EQ(body[4]->params, (std::vector<double>{0.4, 0.1, 0.2, 0.3}));

  // With gamma 0 the even leaf undoes the odd one: records 3 and 5 are
  // cu(-0.4, ...) and cu(0.4, ...) on the same pair (0, 2).
  GateRecordList zero_gamma;
  AppendGrayCodeMultiControl(circuit, 0.8, {0, 1}, 2, kLeafControlledU,
                             {0.1, 0.2, 0.0}, zero_gamma, "");
  // Multiplies the two leaves alone, leaving out the CX between them, over 3 qubits (8 by 8), and
  // expects the identity within 1e-12.
  const MatrixXcd u =
      dense_unitary::RecordsUnitary({zero_gamma[2], zero_gamma[4]}, 3);
  EXPECT_LT(dense_unitary::MaxDistance(u, MatrixXcd::Identity(8, 8)), 1e-12);
}

TEST(GrayCodeMultiControlTest, CULeafMatrix) {
  // cu(theta, phi, lambda, gamma) puts e^(i gamma) U(theta, phi, lambda) on
  // rows and columns 1 and 3 of diag(1, 0, 1, 0).
  QuantumCircuit circuit(2, 0);
  GateRecordList body;
  const double theta = 0.7, phi = 0.3, lambda = -1.1, gamma = 0.4;
  // One control gives one leaf and no CX, and its angle is the whole theta, since the step is
  // theta / 2^0.
  AppendGrayCodeMultiControl(circuit, theta, {0}, 1, kLeafControlledU,
                             {phi, lambda, gamma}, body, "");
  ASSERT_EQ(body.size(), 1u);
  const MatrixXcd& m = body[0]->matrix;
  auto e = [](double a) { return dense_unitary::Complex(std::cos(a), std::sin(a)); };
  const double c = std::cos(theta / 2), s = std::sin(theta / 2);
  MatrixXcd expected = MatrixXcd::Zero(4, 4);
  // Control qubit 0 is the low bit, so indices 0 and 2 (control clear) keep 1.
  expected(0, 0) = expected(2, 2) = 1.0;
  expected(1, 1) = e(gamma) * c;
  expected(1, 3) = -e(lambda + gamma) * s;
  expected(3, 1) = e(phi + gamma) * s;
  expected(3, 3) = e(phi + lambda + gamma) * c;
  EXPECT_LT(dense_unitary::MaxDistance(m, expected), 1e-15);
  EXPECT_EQ(body[0]->gate_type, kLeafControlledU);
  EXPECT_EQ(body[0]->params, (std::vector<double>{theta, phi, lambda, gamma}));
}

}  // namespace

}  // namespace taviron
