/*
 * Checks LaggedRandom against a file of known answers, then for range, repeatability and evenness
 * of its draws, and ends with a few draws from the free function xRandom. The LaggedRandom tests
 * build and seed their own generators, so they do not depend on running in a certain order.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "duvo/core/LaggedRandom.h"

namespace {

// Every value of each case, step by step, against lagged_random_answers.py,
// which runs the generator from its description on the library's table.
TEST(LaggedRandom, KnownAnswersStepByStep) {
  std::ifstream in(ZEV_RANDOM_ANSWERS);
  int cases = 0;
  for (std::string line; std::getline(in, line);) {
    // A line holds comma-separated seeds, then pairs of bound and expected value: "7,9 100 42"
    // would seed with 7, then with 9, and expect 42 from Next(100).
    std::istringstream fields(line);
    std::string seeds;
    fields >> seeds;
    LaggedRandom r;
    std::istringstream seedList(seeds);
    for (std::string seed; std::getline(seedList, seed, ',');) r.Seed(static_cast<uint32_t>(std::stoul(seed)));
    int step = 0;
    for (unsigned long n = 0, expected = 0; fields >> n >> expected; ++step)
      ASSERT_EQ(r.Next(static_cast<uint32_t>(n)), expected) << "seeds " << seeds << ", step " << step << ", n " << n;
    // Extraction also stops at a malformed field, so a line must yield at least 11 pairs to count.
    EXPECT_GT(step, 10) << seeds;
    ++cases;
  }
  // A file that cannot be opened gives no lines and would otherwise pass.
  EXPECT_GE(cases, 5) << "missing known answers " << ZEV_RANDOM_ANSWERS;
}

TEST(LaggedRandom, RangeAndDegenerateBounds) {
  LaggedRandom r;
  r.Seed(12345);
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(r.Next(0), 0u);
    EXPECT_EQ(r.Next(1), 0u);
    EXPECT_LT(r.Next(2), 2u);
    EXPECT_LT(r.Next(7), 7u);
    EXPECT_LT(r.Next(0xFFFFFFFFu), 0xFFFFFFFFu);
  }
}

TEST(LaggedRandom, EqualSeedsGiveEqualSequences) {
  LaggedRandom a, b, c;
  a.Seed(99);
  b.Seed(99);
  c.Seed(100);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    uint32_t va = a.Next(1000);
    EXPECT_EQ(va, b.Next(1000));
    // The |= does not short-circuit, so c draws on every pass and stays in step with a.
    differs |= va != c.Next(1000);
  }
  EXPECT_TRUE(differs);
}

TEST(LaggedRandom, EveryValueComesUpRoughlyEvenly) {
  LaggedRandom r;
  r.Seed(0xDEADBEEF);
  std::vector<int> counts(6, 0);
  const int draws = 60000;
  for (int i = 0; i < draws; ++i) ++counts[r.Next(6)];
  for (int count : counts) {
    // 60000 / 6 is 10000, so a count must lie strictly between 9000 and 11000.
    EXPECT_GT(count, draws / 6 * 9 / 10);
    EXPECT_LT(count, draws / 6 * 11 / 10);
  }
}

TEST(LaggedRandom, LibraryGenerator) {
  xRandomSeed(7);
  std::vector<uint32_t> first;
  for (int i = 0; i < 5; ++i) first.push_back(xRandom(100));
  for (uint32_t v : first) EXPECT_LT(v, 100u);
}

}  // namespace
