// The fixed-point library against fixed_reference.py, which computes every
// table and function from the formulas with exact arithmetic.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "vimbo/core/fixed_point.h"
#include "vimbo/core/fixed_scalar.h"
#include "vimbo/core/fixed_trig.h"

namespace vimbo {
namespace {

// Splits the reference file into words, one vector a line. Blank lines are left out, so callers
// may read w[0] unchecked. A file that cannot be opened gives an empty list, which the counts at
// the end of both tests turn into a failure.
std::vector<std::vector<std::string>> ReferenceLines() {
  std::ifstream in(VIMBO_REFERENCE_FILE);
  std::vector<std::vector<std::string>> lines;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    std::string word;
    while (words >> word) w.push_back(word);
    if (!w.empty()) lines.push_back(w);
  }
  return lines;
}

// Throws on a word that does not start with a number, which fails the test that reads it.
int64_t N(const std::string& s) { return std::stoll(s); }

// A table line holds the word table, the table's name, an index and the expected entry.
TEST(FixedReference, TablesMatchExactly) {
  int checked = 0;
  for (const auto& w : ReferenceLines()) {
    if (w[0] != "table") continue;
    int k = static_cast<int>(N(w[2]));
    int64_t v = N(w[3]);
    if (w[1] == "sin") {
      EXPECT_EQ(FixedSinTable()[k], v) << "sin " << k;
    } else if (w[1] == "sqrt") {
      EXPECT_EQ(VectorLengthTable()[k], v) << "sqrt " << k;
    } else if (w[1] == "atannode") {
      EXPECT_EQ(FixedAtanNodes()[k], v) << "node " << k;
    } else if (w[1] == "atancoef") {
      EXPECT_EQ(FixedAtanCoefficients()[k], v) << "coefficient " << k;
    }
    ++checked;
  }
  // The arctangent terms count twice, once for the nodes and once for the coefficients.
  EXPECT_EQ(checked, kFixedSinTableSize + kVectorLengthTableSize + 2 * kFixedAtanTerms);
}

TEST(FixedReference, FunctionsMatchBitForBit) {
  int checked = 0;
  for (const auto& w : ReferenceLines()) {
    const std::string& f = w[0];
    if (f == "table") continue;
    // The result stands two words after the last argument: with two arguments these are w[1] and
    // w[2], w[3] is passed over and w[4] is read.
    auto result = [&](size_t argc) { return N(w[argc + 2]); };
    if (f == "FixedMul") {
      EXPECT_EQ(FixedMul(N(w[1]), N(w[2])), result(2)) << w[1] << " " << w[2];
    } else if (f == "FixedDiv") {
      EXPECT_EQ(FixedDiv(N(w[1]), N(w[2])), result(2)) << w[1] << " " << w[2];
    } else if (f == "FixedDivBits") {
      EXPECT_EQ(FixedDivBits(N(w[1]), N(w[2]), N(w[3])), result(3));
    } else if (f == "FixedSin") {
      EXPECT_EQ(FixedSin(N(w[1])), result(1)) << w[1];
    } else if (f == "FixedCos") {
      EXPECT_EQ(FixedCos(N(w[1])), result(1)) << w[1];
    } else if (f == "FixedAtan2") {
      EXPECT_EQ(FixedAtan2(N(w[1]), N(w[2])), result(2)) << w[1] << " " << w[2];
    } else if (f == "VectorLength") {
      // The casts are needed because braces do not allow narrowing from int64_t.
      EXPECT_EQ(VectorLength({static_cast<int32_t>(N(w[1])), static_cast<int32_t>(N(w[2]))}), result(2));
    } else if (f == "FixedAtan") {
      // The reference evaluates the same polynomial; within one unit of it.
      EXPECT_NEAR(FixedAtan(N(w[1])), result(1), 1) << w[1];
      // And the polynomial itself stays within 0.0005 degrees of the true value.
      EXPECT_NEAR(FixedAtan(N(w[1])), N(w[5]), 33) << w[1];
    } else {
      // Names not handled here are passed over and do not add to the count.
      continue;
    }
    ++checked;
  }
  EXPECT_GT(checked, 1000);
}

TEST(FixedScalar, EdgeCases) {
  // Half a unit rounds toward plus infinity: 0.5 becomes 1 and -0.5 becomes 0.
  EXPECT_EQ(FixedMul(0x8000, 1), 1);
  EXPECT_EQ(FixedMul(-0x8000, 1), 0);
  // Division by zero saturates by the sign of the numerator, and zero counts as positive.
  EXPECT_EQ(FixedDiv(1, 0), INT32_MAX);
  EXPECT_EQ(FixedDiv(-1, 0), INT32_MIN);
  EXPECT_EQ(FixedDiv(0, 0), INT32_MAX);
  // 32768 * 65536 is 2^31, one more than an int32_t holds, so it saturates too.
  EXPECT_EQ(FixedDiv(32768, 1), INT32_MAX);
  EXPECT_EQ(FixedDiv(1, 3), 21845);
  EXPECT_EQ(FixedDiv(2, 3), 43691);
  EXPECT_EQ(FixedSin(90 * kFixedOne), kFixedOne);
  EXPECT_EQ(FixedSin(-90 * kFixedOne), -kFixedOne);
  EXPECT_EQ(FixedCos(0), kFixedOne);
  // 450 degrees is one full turn past 90.
  EXPECT_EQ(FixedSin(450 * kFixedOne), FixedSin(90 * kFixedOne));
  EXPECT_EQ(FixedAtan2(0, 0), 90 * kFixedOne);
  EXPECT_EQ(FixedAtan2(0, -1), 180 * kFixedOne);
  EXPECT_NEAR(FixedAtan2(-1, -1), -135 * kFixedOne, 2);
  EXPECT_EQ(FixedAtan(kFixedOne), 45 * kFixedOne);
}

}  // namespace
}  // namespace vimbo
