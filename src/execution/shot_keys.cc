#include "execution/shot_keys.h"

#include <algorithm>
#include <map>

#include "simulator/shot_bits.h"

namespace taviron {

namespace {

bool HoldsSkippedBit(const std::string& bits) {
  return bits.find(kSkippedBit) != std::string::npos;
}

// The positions of one run's strings that its keys keep: those that some
// string measured. Empty when the strings are keys as they stand: none
// holds a skipped bit, or their lengths differ (never those of one run).
std::vector<bool> KeptPositions(const std::vector<std::string>& strings) {
  if (std::none_of(strings.begin(), strings.end(), HoldsSkippedBit)) return {};
  const size_t width = strings.front().size();
  std::vector<bool> kept(width, false);
  for (const std::string& bits : strings) {
    if (bits.size() != width) return {};
    for (size_t i = 0; i < width; ++i) kept[i] = kept[i] || bits[i] != kSkippedBit;
  }
  return kept;
}

std::string KeyOf(const std::string& bits, const std::vector<bool>& kept) {
  std::string key;
  for (size_t i = 0; i < kept.size(); ++i) {
    if (kept[i]) key += bits[i] == kSkippedBit ? '0' : bits[i];
  }
  return key;
}

}  // namespace

std::vector<std::string> ShotKeys(const std::vector<std::string>& shots) {
  const std::vector<bool> kept = KeptPositions(shots);
  if (kept.empty()) return shots;
  std::vector<std::string> keys;
  keys.reserve(shots.size());
  for (const std::string& bits : shots) keys.push_back(KeyOf(bits, kept));
  return keys;
}

ShotCounts CountShotKeys(const std::vector<std::string>& shots) {
  // std::string orders by unsigned byte value, so the map's order is the
  // ascending byte order of the keys.
  std::map<std::string, int64_t> tally;
  for (const std::string& bits : shots) ++tally[bits];
  // The distinct strings hold the positions that all of them do.
  const auto skips = [](const auto& entry) { return HoldsSkippedBit(entry.first); };
  std::vector<std::string> distinct;
  if (std::any_of(tally.begin(), tally.end(), skips)) {
    for (const auto& entry : tally) distinct.push_back(entry.first);
  }
  const std::vector<bool> kept = KeptPositions(distinct);
  if (!kept.empty()) {
    std::map<std::string, int64_t> keys;
    for (const auto& entry : tally) keys[KeyOf(entry.first, kept)] += entry.second;
    tally.swap(keys);
  }
  return ShotCounts(tally.begin(), tally.end());
}

}  // namespace taviron
