// SHA-256 against the examples of FIPS 180-4 (NIST's published example
// values), against Python's hashlib as an oracle for every length around
// the block and padding boundaries, and fed in pieces; each with the
// processor's SHA instructions (where this machine has them) and with the
// portable rounds.

#include "core/Sha256.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "ShellTestHome.h"

namespace {

using shell::Sha256;

// Each case runs once with the processor's instructions and once without.
class Sha256Paths : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (!Sha256::UseProcessorInstructions(GetParam()) && GetParam())
      GTEST_SKIP() << "this processor has no SHA instructions";
  }
  void TearDown() override { Sha256::UseProcessorInstructions(true); }
};

INSTANTIATE_TEST_SUITE_P(Sha256, Sha256Paths, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "ProcessorInstructions" : "PortableRounds");
                         });

TEST_P(Sha256Paths, StandardExamples) {
  struct Case {
    std::string text;
    const char* digest;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Sha256::Hex(Sha256::Of(c.text)), c.digest) << "length " << c.text.size();
}

TEST_P(Sha256Paths, EveryLengthUpToThreeBlocksMatchesTheOracle) {
  constexpr int kMaxLength = 200;
  const std::string script =
      "import hashlib\n"
      "for n in range(" + std::to_string(kMaxLength + 1) + "):\n"
      "    print(hashlib.sha256(bytes((i * 7 + 3) % 256 for i in range(n))).hexdigest())\n";
  std::istringstream lines(shell_test::CommandOutput("python3 -c \"" + script + "\""));
  std::string pattern;
  for (int n = 0; n <= kMaxLength; ++n) {
    std::string expected;
    ASSERT_TRUE(std::getline(lines, expected)) << "the oracle gave no digest for length " << n;
    EXPECT_EQ(Sha256::Hex(Sha256::Of(pattern)), expected) << "length " << n;
    pattern += static_cast<char>((n * 7 + 3) % 256);
  }
}

TEST_P(Sha256Paths, SplitAtEveryOffsetAndForkedContextsAgree) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += static_cast<char>(i * 31 + 5);
  const Sha256::Digest whole = Sha256::Of(text);
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    Sha256 context;
    context.Update(text.data(), cut);
    Sha256 fork = context;  // plain data: a copy carries on independently
    context.Update(text.data() + cut, text.size() - cut);
    ASSERT_EQ(context.Final(), whole) << "cut at " << cut;
    fork.Update(text.data() + cut, text.size() - cut);
    ASSERT_EQ(fork.Final(), whole) << "fork at " << cut;
  }
  Sha256 reused;
  reused.Update("junk", 4);
  reused.Final();
  reused.Update("abc", 3);
  EXPECT_EQ(Sha256::Hex(reused.Final()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad")
      << "Final starts the context anew";
}

}  // namespace
