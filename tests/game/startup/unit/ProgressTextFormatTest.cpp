#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/startup/ProgressTextFormat.h"

namespace {

struct Case {
  uint64_t value;
  const char* text;
};

std::string byteCount(uint64_t n) {
  char buffer[32];
  FormatByteCount(n, buffer, sizeof buffer);
  return buffer;
}

std::string duration(uint64_t s) {
  char buffer[32];
  FormatDuration(s, buffer, sizeof buffer);
  return buffer;
}

// The dialog's own examples, then each band's edges worked out by hand from
// its rule (thousands with 2, 1, 0 decimals up to 9999, 99999, 999999; then
// millions likewise).
TEST(ProgressTextFormat, ByteCountsByBand) {
  const Case cases[] = {
      {0, "0"},           {999, "999"},           {1000, "1.00K"},     {142000, "142K"},
      {2500000, "2.50M"}, {9999, "10.00K"},       {10000, "10.0K"},    {99999, "100.0K"},
      {100000, "100K"},   {999999, "1000K"},      {1000000, "1.00M"},  {9999999, "10.00M"},
      {10000000, "10.0M"}, {99999999, "100.0M"}, {100000000, "100M"}, {5000000000ull, "5000M"},
  };
  for (const Case& c : cases) EXPECT_EQ(byteCount(c.value), c.text) << c.value;
}

// Minutes and hours are rounded to the nearest, halves up.
TEST(ProgressTextFormat, DurationsRoundToTheNearestUnit) {
  const Case cases[] = {
      {0, "0 seconds"},    {1, "1 second"},      {2, "2 seconds"},     {59, "59 seconds"},
      {60, "1 minute"},    {89, "1 minute"},     {90, "2 minutes"},    {3569, "59 minutes"},
      {3570, "1 hour"},    {5369, "1 hour"},     {5400, "2 hours"},    {86400, "24 hours"},
  };
  for (const Case& c : cases) EXPECT_EQ(duration(c.value), c.text) << c.value;
}

TEST(ProgressTextFormat, ShortBuffersAreCutAndTerminated) {
  char buffer[4] = {'x', 'x', 'x', 'x'};
  FormatByteCount(2500000, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "2.5");
  FormatDuration(5400, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "2 h");
}

}  // namespace
