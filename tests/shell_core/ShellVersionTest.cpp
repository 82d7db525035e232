// The version text comes from the program's version record, here the one of
// the shell's resource script, read from the script itself for comparison.

#include "core/ShellVersion.h"

#include <gtest/gtest.h>

#include <cctype>

#include "../plat/paths/scratch_folder.h"
#include "plat/clock.h"

namespace {

TEST(ShellVersion, TheFileVersionOfTheResourceScript) {
  const std::string script = testing_support::readFile(ZEV_SHELL_RESOURCE_SCRIPT);
  const size_t at = script.find("FILEVERSION");
  ASSERT_NE(at, std::string::npos);
  // "FILEVERSION 1,0,0,1": the four numbers, whatever separates them.
  std::string expected, number;
  int parts = 0;
  for (size_t i = at + 11; i < script.size() && parts < 4; ++i) {
    if (std::isdigit(static_cast<unsigned char>(script[i]))) {
      number += script[i];
    } else if (!number.empty()) {
      expected += (parts++ ? "." : "") + number;
      number.clear();
    }
  }
  ASSERT_EQ(parts, 4);
  EXPECT_EQ(shell::GetShellVersion(), expected);
}

TEST(ShellVersion, FileTimes) {
  EXPECT_EQ(shell::DaysToFileTime(1), 864000000000LL);
  EXPECT_EQ(shell::DaysToFileTime(14), 14 * 864000000000LL);
  // 2000-01-01 00:00 UTC is 125911584000000000 in file time.
  const uint64_t shellTime = shell::GetSystemFileTime();
  const uint64_t platTime = plat::fileTimeNow();
  EXPECT_GT(shellTime, 125911584000000000ULL);
  EXPECT_LE(shellTime, platTime);
  EXPECT_LE(platTime - shellTime, 10000000ULL);
}

}  // namespace
