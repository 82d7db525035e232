// Version numbers: parsing, formatting and the wildcard comparison.
#include <gtest/gtest.h>

#include "duvo/media/VersionNumber.h"

namespace {

// Parses text into version numbers, formats them back and compares them. A negative revision is a
// marker: -1 when there is no fourth part, -2 for the wildcard.
VersionNumber parsed(const char* text) {
  VersionNumber v;
  v.Parse(text);
  return v;
}

TEST(VersionNumber, ParseAndFormat) {
  struct Case {
    const char* text;
    int32_t parts[4];
    const char* formatted;
  } cases[] = {
      {"1.0.0", {1, 0, 0, -1}, "1.0.0"},       {"2", {2, 0, 0, -1}, "2.0.0"},
      {"1.5", {1, 5, 0, -1}, "1.5.0"},         {"1.5.3.*", {1, 5, 3, -2}, "1.5.3.*"},
      {"4.3.2.1", {4, 3, 2, 1}, "4.3.2.1"},    {"-7.x", {7, 0, 0, -1}, "7.0.0"},
      {"", {0, 0, 0, -1}, "0.0.0"},            {"99999999999.1.1.1", {0x7FFFFFFF, 1, 1, 1}, "2147483647.1.1.1"},
  };
  // Missing minor and build parts read as 0, parsing "-7.x" skips the sign and stops at the
  // letter, and a number too big for 32 bits is held at 2147483647.
  for (const Case& c : cases) {
    VersionNumber v = parsed(c.text);
    EXPECT_EQ(v.Major(), c.parts[0]) << c.text;
    EXPECT_EQ(v.Minor(), c.parts[1]) << c.text;
    EXPECT_EQ(v.Build(), c.parts[2]) << c.text;
    EXPECT_EQ(v.Revision(), c.parts[3]) << c.text;
    EXPECT_STREQ(v.Format(), c.formatted) << c.text;
  }
  // A number never parsed differs from one parsed from empty text, which gives 0.0.0.
  VersionNumber unset;
  EXPECT_STREQ(unset.Format(), "<None>");
  EXPECT_STREQ(VersionNumber(1, 2, 3, -3).Format(), "<None>");
}

TEST(VersionNumber, Comparisons) {
  EXPECT_EQ(parsed("1.0.0"), VersionNumber(1, 0, 0, -1));
  // The wildcard equals any given revision, so equality is not transitive: 7 and 0 both match it
  // but not each other.
  EXPECT_EQ(parsed("1.5.3.*"), parsed("1.5.3.7"));
  EXPECT_EQ(parsed("1.5.3.0"), parsed("1.5.3.*"));
  // A missing revision is not matched by the wildcard, and sorts below revision 0.
  EXPECT_NE(parsed("1.5.3.*"), parsed("1.5.3"));
  EXPECT_LT(parsed("1.5.3"), parsed("1.5.3.0"));
  EXPECT_LT(parsed("1.4.9.9"), parsed("1.5"));
  EXPECT_GT(parsed("2"), parsed("1.99.99.99"));
  EXPECT_FALSE(parsed("1.5.3.*") < parsed("1.5.3.7"));
  EXPECT_LE(parsed("1.5.3.*"), parsed("1.5.3.7"));
  EXPECT_GE(parsed("1.5.3.8"), parsed("1.5.3.7"));
  VersionNumber copy;
  copy.Assign(parsed("3.2.1.0"));
  EXPECT_STREQ(copy.Format(), "3.2.1.0");
}

}  // namespace
