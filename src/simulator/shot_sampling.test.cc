#include "simulator/shot_sampling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "simulator/matrix_product.h"
#include "simulator/mps_state.h"
#include "simulator/testing/dense_reference.h"
#include "simulator/testing/record_builders.h"
#include "simulator/testing/shot_statistics.h"

namespace taviron {

namespace {

GateRecordPtr Barrier(std::vector<uint64_t> qubits = {}) {
  auto record = std::make_shared<GateRecord>();
  record->gate_type = GateId::kBarrier;
  record->qubits = std::move(qubits);
  return record;
}

// Measurement tails over n qubits after a random circuit: every qubit in
// one run, a subset into scrambled bits (unmeasured sites between and
// before the measured ones), a qubit measured twice in two runs, two bits
// overwritten by one record each, gates on other qubits between runs, runs
// that go down the chain, a measurement half way whose neighbours are
// entangled afterwards, and measurements inside a composite.
std::vector<GateRecordList> MeasurementTails(int n) {
  const uint64_t last = static_cast<uint64_t>(n - 1);
  GateRecordList all;
  for (uint64_t q = 0; q <= last; ++q) all.push_back(MeasureRecord(q, q));
  return {
      all,
      {MeasureRecord(last, 0), MeasureRecord(1, 2), MeasureRecord(last - 1, 1)},
      {MeasureRecord(1, 1), Barrier(), MeasureRecord(1, 0), MeasureRecord(last, 3)},
      {MeasureRecord(0, 1), MeasureRecord(1, 1), MeasureRecord(2, 0)},
      {MeasureRecord(0, 0), H(1), CX(2, last), MeasureRecord(last, 2)},
      {MeasureRecord(last, 0), Barrier(), MeasureRecord(2, 1), Barrier(), MeasureRecord(0, 2)},
      {MeasureRecord(1, 1), Barrier(), CX(0, 2), H(2), CX(2, last), MeasureRecord(2, 2),
       MeasureRecord(0, 0)},
      {CompositeRecord("m", {MeasureRecord(last, 1), H(0), MeasureRecord(1, 0)}),
       MeasureRecord(0, 2)},
  };
}

// Calls visit on every record of a list in the order it runs, composite
// bodies entered.
void VisitLeaves(const GateRecordList& records, const std::function<void(const GateRecord&)>& visit) {
  for (const GateRecordPtr& record : records) {
    if (record->gate_type == GateId::kComposite) {
      VisitLeaves(record->body, visit);
    } else {
      visit(*record);
    }
  }
}

// The last shot measures the state itself: its bit string is read from the
// classical values, and the state is the gates' state collapsed onto the
// outcomes (compared where every record names a bit of its own, so that the
// classical values tell every outcome).
TEST(ShotSamplingTest, TheLastShotLeavesItsCollapsedState) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    std::mt19937 rng(seed);
    const int n = 4 + static_cast<int>(seed % 4);  // 4 .. 7 qubits
    const GateRecordList body = RandomCircuit(n, 10 + 3 * n, rng);
    for (const GateRecordList& tail : MeasurementTails(n)) {
      const GateRecordList records = Concat(body, tail);
      ASSERT_TRUE(QualifiesForSampling(records, n));
      MpsState state(n);
      state.SetUniformDraw(SeededDraws(seed));
      std::vector<std::string> bits;
      RunSampledShots(state, records, 20, [&bits](std::string b) { bits.push_back(std::move(b)); });
      ASSERT_EQ(bits.size(), 20u);
      EXPECT_EQ(bits.back(), state.GetShotBits());

      std::map<uint64_t, int> writes;
      DenseReference dense(n);
      std::vector<std::pair<int, int>> outcomes;
      VisitLeaves(records, [&](const GateRecord& record) {
        if (record.gate_type != GateId::kMeasure) {
          ApplyRecordToDense(dense, record);
          return;
        }
        ++writes[record.clbits[0]];
        outcomes.push_back({static_cast<int>(record.qubits[0]),
                            static_cast<int>(state.classical_values()[record.clbits[0]])});
      });
      if (std::any_of(writes.begin(), writes.end(), [](const auto& w) { return w.second > 1; })) {
        continue;
      }
      for (const auto& outcome : outcomes) dense.Collapse(outcome.first, outcome.second);
      std::vector<uint64_t> indices(size_t{1} << n);
      for (size_t i = 0; i < indices.size(); ++i) indices[i] = i;
      const auto amplitudes = state.GetAmplitudes(indices);
      for (size_t i = 0; i < amplitudes.size(); ++i) {
        EXPECT_NEAR(std::abs(amplitudes[i] - dense.amplitudes()[i]), 0.0, 1e-9)
            << "seed " << seed << ", index " << i;
      }
    }
  }
}

// Every shot but the last is the one that a sequential sampler on the exact
// state vector draws from the same uniform draws: the measured qubits in
// the order of their sites, each outcome 0 when its conditional probability
// is above the draw (an outcome of negligible probability is never drawn),
// the state collapsed onto it before the next. Shot counts below, at and
// across the size of a chunk of shots drawn together; the last circuit's
// bonds are wide enough for the shots' rows to go through the library's
// product.
TEST(ShotSamplingTest, ShotsAreThoseOfADenseSequentialSamplerOnTheSameDraws) {
  const struct {
    uint32_t seed;
    int n, length;
  } circuits[] = {{11, 7, 33}, {12, 5, 27}, {13, 6, 30}, {14, 7, 33}, {15, 10, 200}};
  for (const auto& [seed, n, length] : circuits) {
    std::mt19937 rng(seed);
    const GateRecordList body = RandomCircuit(n, length, rng);
    if (n == 10) {
      MpsState wide(n);
      wide.ExecuteInstructions(true, body);
      Eigen::Index widest = 0;
      for (const QubitTensor& site : wide.sites()) widest = std::max(widest, site.blocks[0].cols());
      ASSERT_GE(widest, kLibraryProductMinSide);
    }
    for (const GateRecordList& tail : MeasurementTails(n)) {
      for (int32_t shots : {2, 257, 600}) {
        const GateRecordList records = Concat(body, tail);
        MpsState state(n);
        std::vector<double> draws;
        state.SetUniformDraw([source = SeededDraws(seed), &draws]() mutable {
          draws.push_back(source());
          return draws.back();
        });
        std::vector<std::string> bits;
        RunSampledShots(state, records, shots, [&bits](std::string b) { bits.push_back(std::move(b)); });

        DenseReference dense(n);
        std::vector<char> measured(static_cast<size_t>(n), 0);
        std::vector<std::pair<uint64_t, uint64_t>> writes;  // (qubit, bit), in order
        VisitLeaves(records, [&](const GateRecord& record) {
          if (record.gate_type != GateId::kMeasure) {
            ApplyRecordToDense(dense, record);
            return;
          }
          measured[record.qubits[0]] = 1;
          writes.push_back({record.qubits[0], record.clbits[0]});
        });
        std::vector<int> order;
        for (int64_t q : state.site_to_qubit()) {
          if (measured[static_cast<size_t>(q)]) order.push_back(static_cast<int>(q));
        }
        size_t next = 0;
        for (int32_t shot = 0; shot + 1 < shots; ++shot) {
          DenseReference collapsed = dense;
          std::vector<int64_t> outcome(static_cast<size_t>(n), -1);
          for (int q : order) {
            const double p0 = collapsed.ProbabilityOf(q, 0);
            const double p1 = collapsed.ProbabilityOf(q, 1);
            const double q0 = p0 / (p0 + p1);
            int o = q0 > draws[next++] ? 0 : 1;
            if (o == 0 && q0 <= 1e-12) o = 1;
            if (o == 1 && p1 / (p0 + p1) <= 1e-12) o = 0;
            collapsed.Collapse(q, o);
            outcome[static_cast<size_t>(q)] = o;
          }
          std::vector<int64_t> values(static_cast<size_t>(n), -1);
          for (const auto& [q, bit] : writes) {
            if (bit < static_cast<uint64_t>(n)) values[bit] = outcome[q];
          }
          ASSERT_EQ(bits[static_cast<size_t>(shot)], dense_reference_detail::ShotBits(values))
              << "seed " << seed << ", " << shots << " shots, shot " << shot;
        }
      }
    }
  }
}

// Counts of many sampled shots against the exact distribution.
TEST(ShotSamplingTest, CountsFollowTheExactProbabilities) {
  const int shots = 20000;
  for (uint32_t seed = 101; seed <= 104; ++seed) {
    std::mt19937 rng(seed);
    const int n = 6;
    const GateRecordList body = RandomCircuit(n, 30, rng);
    for (const GateRecordList& tail : MeasurementTails(n)) {
      const GateRecordList records = Concat(body, tail);
      MpsState state(n);
      state.SetUniformDraw(SeededDraws(seed));
      std::vector<std::string> bits;
      RunSampledShots(state, records, shots, [&bits](std::string b) { bits.push_back(std::move(b)); });
      SCOPED_TRACE("seed " + std::to_string(seed));
      ExpectExactDistribution(n, records, bits);
    }
  }
}

TEST(ShotSamplingTest, QualifyingRule) {
  const GateRecordList bell = {H(0), CX(0, 1)};
  const GateRecordList measured = {MeasureRecord(0, 0), MeasureRecord(1, 1)};
  struct Case {
    const char* what;
    GateRecordList records;
    bool qualifies;
  };
  const Case cases[] = {
      {"measured at the end", Concat(bell, measured), true},
      {"measured down the chain", {H(0), CX(0, 2), MeasureRecord(2, 0), Barrier(), MeasureRecord(0, 1)},
       true},
      {"no measurement", bell, true},
      {"conditioned gate", Concat({H(0), ConditionOnBit(X(1), 0, 1)}, measured), false},
      {"conditioned measurement",
       Concat(bell, {MeasureRecord(0, 0), ConditionOnBit(MeasureRecord(1, 1), 0, 1)}), false},
      {"reset before the measurements", Concat({H(0), ResetRecord(1)}, measured), false},
      {"reset inside a composite", Concat({CompositeRecord("c", {H(0), ResetRecord(1)})}, measured),
       false},
      {"measurement inside a composite", {H(0), CompositeRecord("c", {MeasureRecord(0, 0)})}, true},
      {"gate after the measurement of its qubit",
       {H(0), MeasureRecord(0, 0), X(0), MeasureRecord(1, 1)}, false},
      {"gate after a measurement inside a composite",
       {H(0), CompositeRecord("c", {MeasureRecord(0, 0)}), CX(1, 0)}, false},
      {"composite touching a measured qubit",
       {H(1), MeasureRecord(0, 0), CompositeRecord("c", {H(1), CX(1, 0)})}, false},
      {"barrier over a measured qubit", {H(0), MeasureRecord(0, 0), Barrier({0, 1}), MeasureRecord(1, 1)},
       true},
      {"gate on another qubit between measurements",
       {H(0), MeasureRecord(0, 0), CX(1, 2), MeasureRecord(2, 1)}, true},
      {"measurement of a qubit the state lacks", {H(0), MeasureRecord(5, 0)}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QualifiesForSampling(c.records, 3), c.qualifies) << c.what;
  }
}

}  // namespace

}  // namespace taviron
