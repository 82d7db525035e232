// RIPEMD-160 against the published vectors and, for every length around the
// block and padding boundaries, against Python's hashlib as an oracle.

#include "core/Ripemd160.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ShellTestHome.h"

namespace {

using shell::Ripemd160;

// Fixed digests that need no Python, so they hold even where the oracle below cannot run. The
// lengths sit on the padding edges: 55 bytes plus the 0x80 byte and the eight-byte length fill one
// 64-byte block exactly, while 56 bytes need a second one.
TEST(Ripemd160, PublishedVectors) {
  struct Case {
    std::string text;
    const char* digest;
  };
  const Case cases[] = {
      {"", "9c1185a5c5e9fc54612808977ee8f548b2258d31"},
      {"abc", "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc"},
      {"message digest", "5d0689ef49d2fae572b881b123a85ffa21595f36"},
      {"abcdefghijklmnopqrstuvwxyz", "f71c27109c692c1b56bbdceb5b9d2865b3708dbc"},
      {std::string(55, 'a'), "0d8a8c9063a48576a7c97e9f95253a6e53ff6765"},
      {std::string(56, 'a'), "e72334b46c83cc70bef979e15453706c95b888be"},
      {std::string(63, 'a'), "e640041293fe663b9bf3f8c21ffecac03819e6b2"},
      {std::string(64, 'a'), "9dfb7d374ad924f3f88de96291c33e9abed53e32"},
      {std::string(1000000, 'a'), "52783243c1697bdbe16d37f97f68f08325dc1528"},
  };
  for (const Case& c : cases) EXPECT_EQ(Ripemd160(c.text).Hex(), c.digest) << "length " << c.text.size();
}

TEST(Ripemd160, EveryLengthUpToThreeBlocksMatchesTheOracle) {
  // Bytes (i * 7 + 3) mod 256, lengths 0 to 200: every tail size and both
  // padding cases, in and across blocks.
  constexpr int kMaxLength = 200;
  // One Python run prints a line per length, 0 to 200 inclusive, hence the + 1.
  const std::string script =
      "import hashlib\n"
      "for n in range(" + std::to_string(kMaxLength + 1) + "):\n"
      "    print(hashlib.new('ripemd160', bytes((i * 7 + 3) % 256 for i in range(n))).hexdigest())\n";
  std::istringstream lines(shell_test::CommandOutput("python3 -c \"" + script + "\""));
  std::string pattern;
  for (int n = 0; n <= kMaxLength; ++n) {
    std::string expected;
    // Stops at the first missing line, so an absent Python or digest is reported as such and not
    // as a wrong digest.
    ASSERT_TRUE(std::getline(lines, expected)) << "the oracle gave no digest for length " << n;
    EXPECT_EQ(Ripemd160(pattern).Hex(), expected) << "length " << n;
    // Appended after the check, so the pattern holds exactly n bytes when length n is compared.
    pattern += static_cast<char>((n * 7 + 3) % 256);
  }
}

TEST(Ripemd160, DigestBytesAreTheStateWordsLittleEndian) {
  const auto digest = Ripemd160("abc");
  // The digest of "abc" begins 8e b2 08 f7, the word 0xf708b28e with its low byte first; the other
  // byte order would put 0xf7 here.
  EXPECT_EQ(digest[0], 0x8e);
  EXPECT_EQ(digest[19], 0xfc);
}

}  // namespace
