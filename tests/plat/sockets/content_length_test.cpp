// The Content-Length reader every reply parser shares: what a hostile server
// may put in the value and what each caller must get back.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "plat/content_length.h"

namespace {

constexpr uint64_t kInt32Max = 2147483647u;

struct Case {
  const char* value;
  uint64_t largest;
  std::optional<uint64_t> expected;
};

TEST(ContentLength, ReadsOnlyPlainDigitsThatTheCallerCanHold) {
  const Case cases[] = {
      {"1000", kInt32Max, 1000},
      {" \t20 \r", kInt32Max, 20},
      {"0", kInt32Max, 0},
      {"2147483647", kInt32Max, 2147483647u},
      // One above a 32-bit signed holder, and a value that wraps to 20 in 32 bits.
      {"2147483648", kInt32Max, std::nullopt},
      {"4294967316", kInt32Max, std::nullopt},
      {"4294967316", UINT64_MAX, 4294967316u},
      {"18446744073709551615", UINT64_MAX, UINT64_MAX},
      {"18446744073709551616", UINT64_MAX, std::nullopt},
      {"99999999999999999999999999", UINT64_MAX, std::nullopt},
      {"", kInt32Max, std::nullopt},
      {"   ", kInt32Max, std::nullopt},
      {"-1", kInt32Max, std::nullopt},
      {"+5", kInt32Max, std::nullopt},
      {"12abc", kInt32Max, std::nullopt},
      {"12 34", kInt32Max, std::nullopt},
      {"1.5", kInt32Max, std::nullopt},
      {"0x10", kInt32Max, std::nullopt},
      {"20, 20", kInt32Max, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::parseContentLength(c.value, c.largest), c.expected)
        << "\"" << c.value << "\" up to " << c.largest;
  }
}

}  // namespace
