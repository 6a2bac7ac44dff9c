#ifndef TAVIRON_SIMULATOR_STATE_READOUT_H
#define TAVIRON_SIMULATOR_STATE_READOUT_H

#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include <Eigen/Dense>

namespace taviron {

// What a run's final state answers to its result: the readouts, and no
// more of the engine. MpsState implements it. Readouts over a list of
// qubits q_0..q_{k-1} answer arrays whose index has the value of q_j as its
// bit j.
class StateReadout {
 public:
  virtual ~StateReadout() = default;

  virtual int64_t qubit_count() const = 0;
  // The classical bits, the last one first ('0', '1', or nothing for a bit
  // never written).
  virtual std::string GetClassicalRegister() const = 0;
  // 2^n amplitudes. Throws RunTimeError above 16 qubits.
  virtual std::vector<std::complex<double>> GetStateVector() = 0;
  virtual std::vector<double> GetProbabilities(const std::vector<int64_t>& qubits) const = 0;
  virtual Eigen::MatrixXcd GetDensityMatrix(const std::vector<int64_t>& qubits) const = 0;
  // Amplitude of each basis index (all 64 bits read; 0 outside 0 .. 2^n - 1).
  virtual std::vector<std::complex<double>> GetAmplitudes(
      const std::vector<uint64_t>& indices) const = 0;
};

}  // namespace taviron

#endif
