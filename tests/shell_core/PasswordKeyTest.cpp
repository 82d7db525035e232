// The remembered-password key, computed again by a script from its
// description (Python's hashlib for the digest).

#include "core/PasswordKey.h"

#include <gtest/gtest.h>

#include <string>

#include "ShellTestHome.h"

namespace {

// The key as hex, made by the description: RIPEMD-160 of upper(member) +
// decimal number + word; bytes outside 0x20..0x7E become b % 94 + 32; eleven
// zeros after.
std::string OracleKeyHex(const std::string& member, uint32_t number, const std::string& word) {
  // The script stands inside double quotes on the command line and so uses only single quotes
  // itself. Worked bytes: 0x41 is printable and stays; 0xFF is 255, 255 % 94 is 67, plus 32 gives
  // 99, or 0x63. A replaced byte is at most 93 + 32 = 125, so it always lands in the printable
  // range.
  const std::string script =
      "import hashlib,sys\n"
      "text = sys.argv[1].upper().encode('latin-1') + sys.argv[2].encode() + sys.argv[3].encode()\n"
      "d = hashlib.new('ripemd160', text).digest()\n"
      "key = bytes(b if 0x20 <= b <= 0x7e else b % 94 + 32 for b in d) + bytes(11)\n"
      "print(key.hex())\n";
  // Member and word are put in single quotes, so neither may contain one. The quotes also keep an
  // empty member as an argument of its own; without them number and word would each move up one
  // place.
  std::string out = shell_test::CommandOutput("python3 -c \"" + script + "\" '" + member + "' " +
                                              std::to_string(number) + " '" + word + "'");
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// High half first and in lower case, as Python's hex() prints it, so the two texts can be compared
// directly.
std::string Hex(const shell::PasswordKeyBytes& key) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t b : key) {
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

TEST(PasswordKey, DerivedKeysMatchTheDescription) {
  struct Case {
    const char* member;
    uint32_t number;
    const char* word;
  };
  const Case cases[] = {
      {"CardShark007", 123456789, "Quokka"},
      {"bob", 987654321, "Zephyr"},
      {"", 100000000, "Abcdef"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(shell::DerivePasswordKey(c.member, c.number, c.word)), OracleKeyHex(c.member, c.number, c.word))
        << c.member;
  }
}

TEST(PasswordKey, KeyBytesArePrintableAndTheTailIsZero) {
  // The first 20 bytes are the mapped RIPEMD-160 digest; the rest, up to the key's size, is the
  // zero tail.
  const shell::PasswordKeyBytes key = shell::PasswordKey("SomeMember");
  for (size_t i = 0; i < 20; ++i) {
    EXPECT_GE(key[i], 0x20) << i;
    EXPECT_LE(key[i], 0x7E) << i;
  }
  for (size_t i = 20; i < key.size(); ++i) EXPECT_EQ(key[i], 0) << i;
}

TEST(PasswordKey, NamesDifferingInCaseShareTheKeyAndTheBuildSettingsAreUsed) {
  EXPECT_EQ(shell::PasswordKey("CardShark"), shell::PasswordKey("cardSHARK"));
  EXPECT_NE(shell::PasswordKey("CardShark"), shell::PasswordKey("CardShark2"));
  // Ties the one-argument form to the number and word set by the build, which the comparisons
  // above would not notice.
  EXPECT_EQ(Hex(shell::PasswordKey("CardShark")),
            OracleKeyHex("CardShark", ZEV_TEST_PASSWORD_KEY_NUMBER, ZEV_TEST_PASSWORD_KEY_WORD));
}

}  // namespace
