/*
 * Tests the random generator in two ways: with a fixed seed, where the stream and counter must
 * match known values, and with system seeds, where two streams must differ. A seed observer shows
 * what each generator took from the system. For two separate processes a small probe program is
 * spawned, and its printed seed and output are read through a pipe.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "AuthTestSupport.h"
#include "crypt/RandomGenerator.h"

extern char** environ;

using ZEVCryptMini::RandomGenerator;

namespace {

// The observers capture nothing, so they record here; a test clears the list before it counts.
std::vector<std::string> observedSeeds;

// Runs the probe and returns its two lines: the seed it saw, its first output.
std::vector<std::string> probeOnce() {
  int out[2];
  // An empty result marks failure, and the caller's size checks catch it.
  if (::pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The probe's standard output becomes the write end of the pipe, and its copy of the read end is
  // closed.
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  char* argv[] = {const_cast<char*>(ZEV_RANDOM_SEED_PROBE), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
  // The parent's write end has to be closed before the loop below, or read would wait for an end
  // of file that cannot come.
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; spawned == 0 && (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  ::close(out[0]);
  int status = 0;
  // Waiting comes after the pipe is drained, so the child cannot hang on a full pipe while the
  // parent waits for it.
  if (spawned == 0) ::waitpid(pid, &status, 0);
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(text.substr(at, end - at));
  return lines;
}

}  // namespace

TEST(RandomGenerator, FixedSeedMatchesIndependentAnswer) {
  const auto rows = authtest::knownAnswers("random");
  ASSERT_EQ(rows.size(), 1u);
  RandomGenerator generator(authtest::fromHex(rows[0][1]));
  const authtest::Bytes want = authtest::fromHex(rows[0][2]);
  // Drawn in uneven pieces: block boundaries must not matter.
  authtest::Bytes got(want.size());
  // Pieces of 3 and 17 bytes end at byte 20, so the second one crosses the block edge at 16. Bytes
  // left over from a block must be kept for the next call.
  generator.NextBytes(got.data(), 3);
  generator.NextBytes(got.data() + 3, 17);
  generator.NextBytes(got.data() + 20, got.size() - 20);
  EXPECT_EQ(authtest::toHex(got), rows[0][2]);
  EXPECT_EQ(std::to_string(generator.Counter()), rows[0][3]);
}

TEST(RandomGenerator, SeventeenBytesUseTwoBlocks) {
  RandomGenerator generator(authtest::bytesOf("seed"));
  const uint64_t before = generator.Counter();
  uint8_t out[17];
  generator.NextBytes(out, sizeof out);
  // Blocks are 16 bytes, so the 17th byte costs a second step of the counter.
  EXPECT_EQ(generator.Counter(), before + 2);
}

TEST(RandomGenerator, ReseedChangesTheStream) {
  RandomGenerator a(authtest::bytesOf("seed")), b(authtest::bytesOf("seed"));
  // Both generators start with the same seed, so any difference comes from the reseed.
  b.Reseed(authtest::bytesOf("more"));
  uint8_t x[16], y[16];
  a.NextBytes(x, 16);
  b.NextBytes(y, 16);
  EXPECT_NE(authtest::toHex(authtest::Bytes(x, x + 16)), authtest::toHex(authtest::Bytes(y, y + 16)));
}

TEST(RandomGenerator, GeneratorsMadeTogetherDiffer) {
  RandomGenerator a, b;
  uint8_t x[32], y[32];
  a.NextBytes(x, 32);
  b.NextBytes(y, 32);
  EXPECT_NE(authtest::toHex(authtest::Bytes(x, x + 32)), authtest::toHex(authtest::Bytes(y, y + 32)));
}

TEST(RandomGenerator, EachGeneratorOfAProcessStartsFromItsOwnOsSeed) {
  observedSeeds.clear();
  RandomGenerator::SetSeedObserver([](std::span<const uint8_t> bytes) {
    observedSeeds.push_back(authtest::toHex(bytes));
  });
  { RandomGenerator a, b; }
  // The observer is removed again so that generators in later tests do not report into the list.
  RandomGenerator::SetSeedObserver(nullptr);
  ASSERT_EQ(observedSeeds.size(), 2u);
  EXPECT_EQ(observedSeeds[0].size(), 64u);  // 32 bytes from the system
  EXPECT_NE(observedSeeds[0], observedSeeds[1]);
  // A seeded generator draws nothing from the system.
  observedSeeds.clear();
  RandomGenerator::SetSeedObserver([](std::span<const uint8_t>) { observedSeeds.push_back("seen"); });
  { RandomGenerator fixed(authtest::bytesOf("seed")); }
  RandomGenerator::SetSeedObserver(nullptr);
  EXPECT_TRUE(observedSeeds.empty());
}

TEST(RandomGenerator, TwoProcessesStartFromDifferentOsSeeds) {
  const std::vector<std::string> first = probeOnce(), second = probeOnce();
  // Sizes are asserted first because indexing the empty result of a failed probe would be out of
  // bounds.
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(first[0].size(), 64u);
  EXPECT_NE(first[0], second[0]);  // the seeds
  EXPECT_NE(first[1], second[1]);  // and so the output
}
