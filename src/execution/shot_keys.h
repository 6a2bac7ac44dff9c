#ifndef TAVIRON_EXECUTION_SHOT_KEYS_H
#define TAVIRON_EXECUTION_SHOT_KEYS_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace taviron {

// Bit string to number of shots, keys in ascending byte order.
using ShotCounts = std::vector<std::pair<std::string, int64_t>>;

// The keys of one run's shots: the strings that get_memory lists and
// get_counts tallies. A shot's bit string (simulator/shot_bits.h) holds,
// highest index first, the bits that the run's measure records reached in
// that shot, with kSkippedBit where a false condition skipped one. Every
// key of the run names the same bits, those that some shot measured, and
// holds 0 for such a bit where its shot skipped it; a bit that no shot
// measured is left out. The strings of a run whose shots all measure the
// same bits hold no kSkippedBit and are its keys as they stand.

// The keys of the shots, in shot order.
std::vector<std::string> ShotKeys(const std::vector<std::string>& shots);

// The number of shots of each key.
ShotCounts CountShotKeys(const std::vector<std::string>& shots);

}  // namespace taviron

#endif
