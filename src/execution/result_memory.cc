#include "execution/result_memory.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>

namespace taviron {

namespace {

// CPython's sizes on a 64-bit build: a float object, a complex object, the
// header of a compact ASCII str object (its characters and their NUL
// follow), and one list slot. Its small-object allocator hands out blocks in
// steps of 16 bytes up to 512 bytes; larger objects come from malloc.
constexpr double kPythonFloat = 24;
constexpr double kPythonComplex = 32;
constexpr double kPythonTextHeader = 48;
constexpr double kPythonBlockStep = 16;
constexpr double kPythonSmallObject = 512;
constexpr double kListSlot = 8;
constexpr double kComplex = sizeof(std::complex<double>);
// One block of the contracted chain: its matrix header and allocation
// besides the one amplitude it holds.
constexpr double kContractionBlock = 64;
// Strings this long or shorter live inside std::string itself; longer ones
// take a heap block, which malloc rounds up to 16 bytes with 8 of its own
// (and never less than 32).
constexpr double kInlineText = 15;
constexpr double kMallocHeader = 8;
constexpr double kMallocStep = 16;
constexpr double kMallocSmallest = 32;

double PowerOfTwo(uint64_t exponent) { return std::ldexp(1.0, static_cast<int>(exponent)); }

double RoundUp(double bytes, double step) { return std::ceil(bytes / step) * step; }

double MallocBlock(double bytes) {
  return std::fmax(kMallocSmallest, RoundUp(bytes + kMallocHeader, kMallocStep));
}

// A text's characters outside std::string, when it has too many to keep
// inside.
double TextBlock(double bits) { return bits > kInlineText ? MallocBlock(bits + 1) : 0; }

// One shot's text of `bits` characters as the native list holds it.
double NativeShotText(double bits) { return sizeof(std::string) + TextBlock(bits); }

// The same text as a str object.
double PythonText(double bits) {
  const double object = kPythonTextHeader + bits + 1;
  return object <= kPythonSmallObject ? RoundUp(object, kPythonBlockStep) : MallocBlock(object);
}

// One outcome of get_counts: while the shots are tallied, a node of the
// ordered map (its links, the text and the count) and then a (text, count)
// pair of the list handed out, each with its own copy of the characters;
// in Python a str key and its slot in the dict (a dict keeps its table at
// most two thirds full, and grows it fourfold or twofold).
constexpr double kMapNodeLinks = 32;
constexpr double kPythonDictEntry = 64;
double TallyNode(double bits) {
  return MallocBlock(kMapNodeLinks + sizeof(std::string) + sizeof(int64_t)) + TextBlock(bits);
}
double CountedPair(double bits) { return sizeof(std::string) + sizeof(int64_t) + TextBlock(bits); }
double NativeCountsEntry(double bits) { return TallyNode(bits) + CountedPair(bits); }
double PythonCountsEntry(double bits) { return PythonText(bits) + kPythonDictEntry; }

// The address space that the allocators (CPython's arenas, malloc's heaps)
// map beyond the objects they hold while millions of small objects are
// made, kept and freed: measured at up to a sixth more than the objects
// under CPython 3.13.
constexpr double kAllocatorSlack = 1.2;

}  // namespace

double MemoryReadoutBytes(int64_t shots, uint64_t qubits) {
  if (shots <= 0) return 0;
  const double bits = static_cast<double>(qubits);
  return static_cast<double>(shots) * (NativeShotText(bits) + PythonText(bits) + kListSlot);
}

double CountsReadoutBytes(int64_t shots, uint64_t qubits) {
  if (shots <= 0) return 0;
  const double bits = static_cast<double>(qubits);
  // The tally and the pairs made from it, then the pairs and the dict.
  return DistinctOutcomes(shots, qubits) *
         std::fmax(NativeCountsEntry(bits), CountedPair(bits) + PythonCountsEntry(bits));
}

double ShotStorageBytes(int64_t shots, uint64_t qubits) {
  if (shots <= 0) return 0;
  // The run keeps one native text per shot, in a list that grows by
  // doubling (up to one spare slot per text). A program commonly keeps what
  // get_memory, to_dict and get_counts hand out: two Python lists of the
  // texts and a dict with one entry per outcome. While a readout is built
  // it also holds a native copy: the texts, or the tally of the outcomes.
  const double bits = static_cast<double>(qubits);
  const double n = static_cast<double>(shots);
  const double outcomes = DistinctOutcomes(shots, qubits);
  const double kept = n * (NativeShotText(bits) + sizeof(std::string)) +
                      2 * n * (PythonText(bits) + kListSlot) + outcomes * PythonCountsEntry(bits);
  const double building = std::fmax(n * NativeShotText(bits), outcomes * NativeCountsEntry(bits));
  return kAllocatorSlack * (kept + building);
}

std::string ShotReadoutName(const char* readout, int64_t shots) {
  return std::string(readout) + " of " + std::to_string(shots) + " shots";
}

double DistinctOutcomes(int64_t shots, uint64_t qubits) {
  return std::fmin(static_cast<double>(shots), PowerOfTwo(std::min<uint64_t>(qubits, 1000)));
}

double ProbabilitiesBytes(uint64_t qubits) {
  return PowerOfTwo(qubits) * (sizeof(double) + kPythonFloat + kListSlot + kContractionBlock);
}

double DensityMatrixBytes(uint64_t qubits) {
  return PowerOfTwo(2 * qubits) * (2 * kComplex + kPythonComplex + kListSlot);
}

double StateVectorBytes(uint64_t qubits) {
  return PowerOfTwo(qubits) * (2 * kComplex + kPythonComplex + kListSlot);
}

}  // namespace taviron
