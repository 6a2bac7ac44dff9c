/*
 * Builds a shot's bit string from its classical values, highest index first, so bit 0 ends up
 * rightmost.
 */
#include "simulator/shot_bits.h"

namespace taviron {

std::string FormatShotBits(const std::vector<int64_t>& classical_values) {
  std::string bits;
  bits.reserve(classical_values.size());
  // Counts down without wrapping the unsigned index; an empty vector gives an empty string.
  for (size_t i = classical_values.size(); i-- > 0;) {
    const int64_t value = classical_values[i];
    if (value == 0 || value == 1) bits += static_cast<char>('0' + value);
    if (value == kSkippedMeasurement) bits += kSkippedBit;
  }
  return bits;
}

}  // namespace taviron
