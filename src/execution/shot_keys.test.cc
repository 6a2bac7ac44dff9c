/*
 * Checks ShotKeys and CountShotKeys on a table of runs, each giving its shots' strings, the keys
 * expected in shot order and the counts expected in ascending byte order of key.
 */
#include "execution/shot_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace taviron {

namespace {

using Strings = std::vector<std::string>;

// Shots' strings ('-' a skipped measurement), their keys and their counts.
TEST(ShotKeysTest, EveryKeyOfARunNamesTheBitsThatSomeShotMeasured) {
  struct Case {
    const char* what;
    Strings shots;
    Strings keys;
    ShotCounts counts;
  };
  const Case cases[] = {
      {"the same bits in every shot", {"10", "01", "10"}, {"10", "01", "10"}, {{"01", 1}, {"10", 2}}},
      {"no measured bit", {"", ""}, {"", ""}, {{"", 2}}},
      {"a skipped bit reads 0", {"1-1", "111", "0-0"}, {"101", "111", "000"},
       {{"000", 1}, {"101", 1}, {"111", 1}}},
      {"a bit that no shot measured is left out", {"1-1", "0-1"}, {"11", "01"}, {{"01", 1}, {"11", 1}}},
      {"skipped and measured 0 count as one key", {"-1", "01", "11"}, {"01", "01", "11"},
       {{"01", 2}, {"11", 1}}},
      {"every bit skipped", {"--", "--"}, {"", ""}, {{"", 2}}},
      {"strings of other lengths stand as they are", {"1-", "1"}, {"1-", "1"}, {{"1", 1}, {"1-", 1}}},
  };
  // In "strings of other lengths", KeptPositions finds unequal widths and leaves the strings as
  // they stand, so "1" sorts before "1-" in the counts.
  for (const Case& c : cases) {
    EXPECT_EQ(ShotKeys(c.shots), c.keys) << c.what;
    EXPECT_EQ(CountShotKeys(c.shots), c.counts) << c.what;
  }
  // An empty run yields no keys and no counts.
  EXPECT_TRUE(ShotKeys({}).empty());
  EXPECT_TRUE(CountShotKeys({}).empty());
}

}  // namespace

}  // namespace taviron
