#ifndef TAVIRON_SIMULATOR_SHOT_BITS_H
#define TAVIRON_SIMULATOR_SHOT_BITS_H

#include <cstdint>
#include <string>
#include <vector>

namespace taviron {

// A classical bit's value in a shot: 0 or 1 once measured, -1 before, and
// kSkippedMeasurement when the shot skipped a measure record of the bit (its
// condition, or that of a composite holding it, was false) and has not
// measured it otherwise. Conditions read both of the last two alike, as a
// bit not measured.
constexpr int64_t kSkippedMeasurement = -2;

// The character of a bit of kSkippedMeasurement in a shot's bit string. The
// results of a run read it as 0 where another shot of the run measured the
// bit, and leave the bit out where none did; a run whose shots all measure
// the same bits has none.
constexpr char kSkippedBit = '-';

// A shot's bit string from its classical values, from the highest index
// down to 0: "0" or "1" for a measured bit, kSkippedBit for a skipped one;
// bits not measured (-1) are left out.
std::string FormatShotBits(const std::vector<int64_t>& classical_values);

}  // namespace taviron

#endif
