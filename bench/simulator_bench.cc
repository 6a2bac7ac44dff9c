// Times representative workloads on the simulator, per job and per shot.
// A job is what the shot loop does: one engine state, reset before every
// shot but the first, the whole instruction list per shot, and the shot's
// bit string read back.
//
//   taviron_bench [repetitions [name]]    (only the workloads whose name contains `name`;
//                                          "svd": only the timings of the decompositions;
//                                          "crossover": the decompositions on both sides of
//                                          the Jacobi SVD's largest side;
//                                          "snapshot": only the cost of a run's snapshot)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <Eigen/Dense>
#include <Eigen/QR>

#include "circuit/quantum_circuit.h"
#include <Eigen/SVD>

#include "execution/run_snapshot.h"
#include "foundation/gate.h"

#include "simulator/gram_svd.h"
#include "simulator/lapack_svd.h"
#include "simulator/mps_state.h"
#include "simulator/small_svd.h"
#include "simulator/testing/ill_conditioned_matrices.h"
#include "simulator/two_site_split.h"

namespace taviron {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Workload {
  std::string name;
  std::unique_ptr<QuantumCircuit> circuit;
  int shots;
};

std::unique_ptr<QuantumCircuit> Bell() {
  auto qc = std::make_unique<QuantumCircuit>(2);
  qc->h(0);
  qc->cx(0, 1);
  qc->measure(0, 0);
  qc->measure(1, 1);
  return qc;
}

std::unique_ptr<QuantumCircuit> Ghz(uint64_t n) {
  auto qc = std::make_unique<QuantumCircuit>(n);
  qc->h(0);
  for (uint64_t q = 0; q + 1 < n; ++q) qc->cx(q, q + 1);
  for (uint64_t q = 0; q < n; ++q) qc->measure(q, q);
  return qc;
}

Eigen::MatrixXcd RandomUnitary4(std::mt19937& rng) {
  std::normal_distribution<double> normal;
  Eigen::MatrixXcd a(4, 4);
  for (Eigen::Index i = 0; i < a.size(); ++i) a(i) = std::complex<double>(normal(rng), normal(rng));
  Eigen::HouseholderQR<Eigen::MatrixXcd> qr(a);
  return qr.householderQ() * Eigen::MatrixXcd::Identity(4, 4);
}

// Layers of random two-qubit gates on neighbouring pairs, alternating even
// and odd pairs. A general two-qubit gate has no gate method of its own, so
// its records are appended directly.
std::unique_ptr<QuantumCircuit> Brickwork(uint64_t n, int depth, uint32_t seed) {
  std::mt19937 rng(seed);
  auto qc = std::make_unique<QuantumCircuit>(n);
  for (int layer = 0; layer < depth; ++layer) {
    for (uint64_t q = static_cast<uint64_t>(layer % 2); q + 1 < n; q += 2) {
      auto record = std::make_shared<GateRecord>();
      record->gate_type = GateId::kEmpty;  // acts by its 4x4 matrix
      record->matrix = RandomUnitary4(rng);
      record->qubits = {q, q + 1};
      qc->mutable_gates().push_back(record);
    }
  }
  for (uint64_t q = 0; q < n; ++q) qc->measure(q, q);
  return qc;
}

// The quantum Fourier transform of a basis state, with the final swaps.
std::unique_ptr<QuantumCircuit> Qft(uint64_t n) {
  auto qc = std::make_unique<QuantumCircuit>(n);
  for (uint64_t q = 0; q < n; q += 3) qc->x(q);
  for (uint64_t j = n; j-- > 0;) {
    qc->h(j);
    for (uint64_t k = j; k-- > 0;) qc->cp(kPi / std::pow(2.0, static_cast<double>(j - k)), k, j);
  }
  for (uint64_t q = 0; q < n / 2; ++q) qc->swap(q, n - 1 - q);
  for (uint64_t q = 0; q < n; ++q) qc->measure(q, q);
  return qc;
}

// Repetition-code cycles: data qubits on the even sites, ancillas between
// them. Each cycle turns every data qubit a little, measures each
// neighbour pair's parity into the ancilla's bit, resets the ancilla and
// flips the next data qubit when the parity read 1.
std::unique_ptr<QuantumCircuit> RepetitionCode(uint64_t n, int cycles, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> wide(0.0, kPi);
  std::uniform_real_distribution<double> narrow(0.0, 0.4);
  auto qc = std::make_unique<QuantumCircuit>(n);
  for (uint64_t q = 0; q < n; q += 2) qc->ry(wide(rng), q);
  for (int cycle = 0; cycle < cycles; ++cycle) {
    for (uint64_t q = 0; q < n; q += 2) qc->ry(narrow(rng), q);
    for (uint64_t a = 1; a + 1 < n; a += 2) {
      qc->cx(a - 1, a);
      qc->cx(a + 1, a);
      qc->measure(a, a);
      qc->reset(a);
      qc->x(a + 1)->c_if_clbit(a, 1);
    }
  }
  for (uint64_t q = 0; q < n; ++q) qc->measure(q, q);
  return qc;
}

// Layers of random u rotations on every qubit and cx on alternating pairs;
// after each layer 15 % of the qubits, drawn at random, are measured.
std::unique_ptr<QuantumCircuit> Monitored(uint64_t n, int depth, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> angle(0.0, 2.0 * kPi);
  const size_t watched = std::max<size_t>(1, static_cast<size_t>(std::lround(0.15 * static_cast<double>(n))));
  std::vector<uint64_t> qubits(n);
  for (uint64_t q = 0; q < n; ++q) qubits[q] = q;
  auto qc = std::make_unique<QuantumCircuit>(n);
  for (int layer = 0; layer < depth; ++layer) {
    for (uint64_t q = 0; q < n; ++q) qc->u(angle(rng), angle(rng), angle(rng), q);
    for (uint64_t q = static_cast<uint64_t>(layer % 2); q + 1 < n; q += 2) qc->cx(q, q + 1);
    std::shuffle(qubits.begin(), qubits.end(), rng);
    for (size_t i = 0; i < watched; ++i) qc->measure(qubits[i], qubits[i]);
  }
  for (uint64_t q = 0; q < n; ++q) qc->measure(q, q);
  return qc;
}

// Layers of random u rotations on every qubit, each followed by `gates` cx
// between qubits a quarter of the chain or more apart, which the
// simulator brings together by swaps: the bonds on the way reach 16 to 64,
// so the splits meet matrices on both sides of the Jacobi SVD's largest
// side (as bench/compare_aer.py's long-range workloads do).
std::unique_ptr<QuantumCircuit> LongRangeCx(uint64_t n, int layers, int gates, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> angle(0.0, 2 * kPi);
  auto qc = std::make_unique<QuantumCircuit>(n, n);
  for (int layer = 0; layer < layers; ++layer) {
    for (uint64_t q = 0; q < n; ++q) qc->u(angle(rng), angle(rng), angle(rng), q);
    for (int g = 0; g < gates; ++g) {
      const uint64_t a = std::uniform_int_distribution<uint64_t>(0, n - n / 4 - 1)(rng);
      const uint64_t b = std::uniform_int_distribution<uint64_t>(a + n / 4, n - 1)(rng);
      qc->cx(a, b);
    }
  }
  for (uint64_t q = 0; q < n; ++q) qc->measure(q, q);
  return qc;
}

double RunJobSeconds(const QuantumCircuit& circuit, int shots, size_t& distinct_strings,
                     double& decompositions_per_shot) {
  const uint64_t decompositions = DecompositionCount();
  const auto start = std::chrono::steady_clock::now();
  MpsState state(static_cast<int64_t>(circuit.num_qubits() + circuit.num_ancillas()));
  std::vector<std::string> bits;
  bits.reserve(static_cast<size_t>(shots));
  for (int shot = 0; shot < shots; ++shot) {
    if (shot > 0) state.Reset();
    state.ExecuteInstructions(true, circuit.gates());
    bits.push_back(state.GetShotBits());
  }
  const auto end = std::chrono::steady_clock::now();
  decompositions_per_shot = static_cast<double>(DecompositionCount() - decompositions) / shots;
  std::sort(bits.begin(), bits.end());
  distinct_strings = static_cast<size_t>(std::unique(bits.begin(), bits.end()) - bits.begin());
  return std::chrono::duration<double>(end - start).count();
}

// One- and two-qubit gates in turn, `gates` records in all with the final
// measurements; every handle is kept in `handles` when that is given.
std::unique_ptr<QuantumCircuit> Rotations(uint64_t n, int gates, std::vector<std::shared_ptr<Gate>>* handles) {
  auto qc = std::make_unique<QuantumCircuit>(n, n);
  for (uint64_t l = 0; l + n < static_cast<uint64_t>(gates); ++l) {
    std::shared_ptr<Gate> handle;
    switch (l % 4) {
      case 0: handle = qc->rx(0.3, l % n); break;
      case 1: handle = qc->h((l + 1) % n); break;
      case 2: handle = qc->rxx(0.2, l % n, (l + 1) % n); break;
      default: handle = qc->u(0.1, 0.2, 0.3, (l + 2) % n); break;
    }
    if (handles) handles->push_back(std::move(handle));
  }
  for (uint64_t q = 0; q < n; ++q) qc->measure(q, q);
  return qc;
}

// The median seconds of `rounds` calls of action.
double MedianSeconds(int rounds, const std::function<void()>& action) {
  std::vector<double> seconds;
  for (int r = 0; r < rounds; ++r) {
    const auto start = std::chrono::steady_clock::now();
    action();
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::nth_element(seconds.begin(), seconds.begin() + rounds / 2, seconds.end());
  return seconds[static_cast<size_t>(rounds / 2)];
}

// What the snapshot of a run costs next to one shot of a 1000-gate
// circuit: taken from a circuit whose records only its list holds (read
// where they stand), and from the same circuit with every handle kept
// (every record copied).
void TimeSnapshots() {
  std::printf("\n%-6s %10s %12s %12s %10s %10s\n", "qubits", "shot us", "shared us", "copied us", "shared %",
              "copied %");
  for (uint64_t n : {2, 3, 5, 8, 12}) {
    std::vector<std::shared_ptr<Gate>> handles;
    const auto alone = Rotations(n, 1000, nullptr);
    const auto held = Rotations(n, 1000, &handles);
    const RunSnapshot snapshot = CopyCircuit(*alone);
    const double shot = MedianSeconds(301, [&] {
      MpsState state(static_cast<int64_t>(n));
      state.ExecuteInstructions(true, snapshot.gates);
      state.GetShotBits();
    });
    const double shared = MedianSeconds(3001, [&] { CopyCircuit(*alone); });
    const double copied = MedianSeconds(3001, [&] { CopyCircuit(*held); });
    std::printf("%-6llu %10.1f %12.2f %12.2f %9.2f%% %9.2f%%\n", static_cast<unsigned long long>(n), shot * 1e6,
                shared * 1e6, copied * 1e6, 100 * shared / shot, 100 * copied / shot);
  }
}

// A rows x cols matrix of unit norm whose singular values fall by `decay`
// from one to the next (1: all equal).
Eigen::MatrixXcd WithDecayingValues(Eigen::Index rows, Eigen::Index cols, double decay, std::mt19937& rng) {
  std::vector<double> values(static_cast<size_t>(std::min(rows, cols)));
  for (size_t i = 0; i < values.size(); ++i) values[i] = std::pow(decay, static_cast<double>(i));
  return WithSingularValues(rows, cols, values, rng);
}

// A rows x cols matrix of unit norm with independent Gaussian entries:
// its values spread as the Schmidt values of a bond of a random circuit do.
Eigen::MatrixXcd Gaussian(Eigen::Index rows, Eigen::Index cols, std::mt19937& rng) {
  std::normal_distribution<double> normal;
  Eigen::MatrixXcd m(rows, cols);
  for (Eigen::Index j = 0; j < cols; ++j) {
    for (Eigen::Index i = 0; i < rows; ++i) m(i, j) = std::complex<double>(normal(rng), normal(rng));
  }
  return m / m.norm();
}

// The shapes the splits meet for each bond D of `bonds`: the two-site
// matrix 2D x 2D and the one-site ones 2D x D and D x 2D.
std::vector<std::pair<Eigen::Index, Eigen::Index>> SplitShapes(std::initializer_list<Eigen::Index> bonds) {
  std::vector<std::pair<Eigen::Index, Eigen::Index>> shapes;
  for (Eigen::Index d : bonds) {
    for (const auto& shape : {std::make_pair(2 * d, 2 * d), std::make_pair(2 * d, d), std::make_pair(d, 2 * d)}) {
      if (shape.first * shape.second >= 2) shapes.push_back(shape);
    }
  }
  return shapes;
}

// The shapes on both sides of the crossover between the Jacobi SVD and the
// Gram route (kSmallSvdMaxSide): square sides from 24 to 40, and the
// two-site matrices of unequal bonds, 2 Dl x 2 Dr, whose short side crosses it.
std::vector<std::pair<Eigen::Index, Eigen::Index>> CrossoverShapes() {
  std::vector<std::pair<Eigen::Index, Eigen::Index>> shapes;
  for (Eigen::Index side : {24, 28, 30, 31, 32, 33, 34, 36, 40}) shapes.push_back({side, side});
  for (const auto& shape : {std::make_pair(32, 64), std::make_pair(64, 32), std::make_pair(32, 48),
                            std::make_pair(24, 64), std::make_pair(28, 56), std::make_pair(36, 72)}) {
    shapes.push_back(shape);
  }
  return shapes;
}

// Microseconds per decomposition of each routine on matrices of `shapes`,
// with equal values, with values falling tenfold every second one (as the
// Schmidt values of a weakly entangled bond do) and with the values of a
// Gaussian matrix. The Gram route forms the vectors of the values a split
// keeps only (s^2 > 1e-8), as the splits call it.
void TimeDecompositions(const std::vector<std::pair<Eigen::Index, Eigen::Index>>& shapes) {
  using Routine = bool (*)(const Eigen::MatrixXcd&, Eigen::MatrixXcd&, std::vector<double>&, Eigen::MatrixXcd&);
  const Routine eigen_jacobi = [](const Eigen::MatrixXcd& m, Eigen::MatrixXcd& u, std::vector<double>& s,
                                  Eigen::MatrixXcd& vt) {
    thread_local Eigen::JacobiSVD<Eigen::MatrixXcd> svd;
    svd.compute(m, Eigen::ComputeThinU | Eigen::ComputeThinV);
    s.assign(svd.singularValues().data(), svd.singularValues().data() + svd.singularValues().size());
    u = svd.matrixU();
    vt = svd.matrixV().adjoint();
    return true;
  };
  const Routine gram = [](const Eigen::MatrixXcd& m, Eigen::MatrixXcd& u, std::vector<double>& s,
                          Eigen::MatrixXcd& vt) {
    return GramThinSvd(m, u, s, vt, kSignificantSquareThreshold) > 0;
  };
  const struct {
    const char* name;
    Routine run;
  } routines[] = {{"small", SmallThinSvd}, {"zgesdd", LapackThinSvd}, {"gram", gram}, {"eigen-jacobi", eigen_jacobi}};
  constexpr int kRoutines = sizeof routines / sizeof routines[0];
  std::printf("\n%-8s %-10s %12s %12s %12s %14s\n", "shape", "values", "small us", "zgesdd us", "gram us",
              "eigen-jacobi us");
  enum class Values { kEqual, kFalling, kGaussian };
  const char* const value_names[] = {"equal", "falling", "gaussian"};
  std::mt19937 rng(5);
  for (const auto& shape : shapes) {
    for (Values values : {Values::kEqual, Values::kFalling, Values::kGaussian}) {
      std::vector<Eigen::MatrixXcd> matrices;
      for (int i = 0; i < 16; ++i) {
        matrices.push_back(values == Values::kGaussian
                               ? Gaussian(shape.first, shape.second, rng)
                               : WithDecayingValues(shape.first, shape.second,
                                                    values == Values::kEqual ? 1.0 : std::sqrt(0.1), rng));
      }
      double micros[kRoutines];
      for (int r = 0; r < kRoutines; ++r) {
        Eigen::MatrixXcd u, vt;
        std::vector<double> s;
        const Eigen::Index side = std::min(shape.first, shape.second);
        // Eigen's Jacobi SVD takes seconds on the largest shapes.
        if (std::string(routines[r].name) == "eigen-jacobi" && side > 32) {
          micros[r] = 0.0;
          continue;
        }
        const int calls = std::max(32, static_cast<int>(200000 / (shape.first * shape.second * side)));
        double best = 1e300;
        for (int round = 0; round < 3; ++round) {
          const auto start = std::chrono::steady_clock::now();
          for (int i = 0; i < calls; ++i) routines[r].run(matrices[static_cast<size_t>(i) % matrices.size()], u, s, vt);
          best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        micros[r] = best * 1e6 / calls;
      }
      char shape_text[32];
      std::snprintf(shape_text, sizeof shape_text, "%ldx%ld", static_cast<long>(shape.first),
                    static_cast<long>(shape.second));
      std::printf("%-8s %-10s %12.2f %12.2f %12.2f %14.2f\n", shape_text, value_names[static_cast<int>(values)],
                  micros[0], micros[1], micros[2], micros[3]);
    }
  }
}

}  // namespace
}  // namespace taviron

int main(int argc, char** argv) {
  using namespace taviron;
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const std::string only = argc > 2 ? argv[2] : "";
  std::vector<Workload> workloads;
  workloads.push_back({"bell", Bell(), 10000});
  workloads.push_back({"ghz-20", Ghz(20), 1000});
  workloads.push_back({"ghz-60", Ghz(60), 1000});
  workloads.push_back({"brickwork-12-d10", Brickwork(12, 10, 1), 20});
  workloads.push_back({"brickwork-14-d10", Brickwork(14, 10, 2), 20});
  workloads.push_back({"brickwork-16-d10", Brickwork(16, 10, 3), 20});
  workloads.push_back({"qft-12", Qft(12), 1000});
  workloads.push_back({"repetition-13-c3", RepetitionCode(13, 3, 13), 1000});
  workloads.push_back({"repetition-29-c3", RepetitionCode(29, 3, 29), 1000});
  workloads.push_back({"repetition-59-c3", RepetitionCode(59, 3, 59), 200});
  workloads.push_back({"monitored-16-d20", Monitored(16, 20, 16), 200});
  workloads.push_back({"monitored-20-d20", Monitored(20, 20, 20), 50});
  workloads.push_back({"long-range-60-l6", LongRangeCx(60, 6, 6, 60), 1});
  workloads.push_back({"long-range-60-l6b", LongRangeCx(60, 6, 6, 62), 1});

  std::printf("%-18s %6s %7s %7s %12s %14s %9s %10s\n", "workload", "qubits", "records", "shots",
              "job ms (min)", "per shot us", "outcomes", "SVDs/shot");
  for (const Workload& w : workloads) {
    if (w.name.find(only) == std::string::npos) continue;
    double best = 1e300;
    size_t distinct = 0;
    double decompositions = 0.0;
    for (int r = 0; r < repetitions; ++r) {
      best = std::min(best, RunJobSeconds(*w.circuit, w.shots, distinct, decompositions));
    }
    std::printf("%-18s %6llu %7zu %7d %12.3f %14.3f %9zu %10.1f\n", w.name.c_str(),
                static_cast<unsigned long long>(w.circuit->num_qubits()), w.circuit->gates().size(), w.shots,
                best * 1e3, best * 1e6 / w.shots, distinct, decompositions);
  }
  if (only.empty() || only == "svd") TimeDecompositions(SplitShapes({1, 2, 4, 8, 12, 16, 24, 32, 48, 64}));
  if (only == "crossover") TimeDecompositions(CrossoverShapes());
  if (only.empty() || only == "snapshot") TimeSnapshots();
  return 0;
}
