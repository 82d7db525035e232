// The shell log: created afresh, one line per write, and the LogErrors
// setting read for every line.

#include "core/ShellLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "ShellTestHome.h"
#include "core/SettingsAccess.h"

namespace {

using namespace shell;
using shell_test::ShellTestHome;

// Drives ShellLog directly and, in the last test, through the installed log that WriteShellLog
// reaches, then compares the whole text of ZEVlog.txt. Open starts the file and Write adds one
// prefixed line, with the LogErrors setting able to suppress either. A log that is switched off or
// cannot be created is no error to the caller: Open still returns true, and IsOpen tells whether
// there is a file.
class Log : public ShellTestHome {
 protected:
  std::string LogText() const { return testing_support::readFile(inShell("ZEVlog.txt")); }
};

TEST_F(Log, LinesAreWrittenAsTheyComeAndEachStartReplacesTheLog) {
  {
    ShellLog first;
    ASSERT_TRUE(first.Open());
    first.Write("http://config.example/shell.cfg");
    first.Write("second line");
    // The file is read while the log is still open, so a line must have reached it by the time
    // Write returns.
    EXPECT_EQ(LogText(), "ZEVplay: http://config.example/shell.cfg\r\nZEVplay: second line\r\n");
  }
  // The first log is gone by now, as its scope has ended, so the second opens the same file alone.
  ShellLog second;
  ASSERT_TRUE(second.Open());
  second.Write("after the restart");
  EXPECT_EQ(LogText(), "ZEVplay: after the restart\r\n");
}

TEST_F(Log, WithLogErrorsOffNoFileIsMade) {
  ASSERT_TRUE(SettingsWriteDword(kUserRoot, "LogErrors", 0));
  ShellLog log;
  EXPECT_TRUE(log.Open());
  log.Write("nothing");
  EXPECT_FALSE(log.IsOpen());
  EXPECT_FALSE(std::filesystem::exists(inShell("ZEVlog.txt")));
}

TEST_F(Log, TurningLogErrorsOffStopsFurtherLinesAtOnce) {
  ShellLog log;
  ASSERT_TRUE(log.Open());
  log.Write("one");
  ASSERT_TRUE(SettingsWriteDword(kUserRoot, "LogErrors", 0));
  log.Write("two");
  ASSERT_TRUE(SettingsWriteDword(kUserRoot, "LogErrors", 1));
  // The log picks up again in the same file: "one" is kept, and the line written in between is
  // lost, not held back.
  log.Write("three");
  EXPECT_EQ(LogText(), "ZEVplay: one\r\nZEVplay: three\r\n");
}

TEST_F(Log, ALogThatCannotBeMadeIsLeftOutAndTheOpenStillSucceeds) {
  home_.makeFolder("shell/ZEVlog.txt");  // a folder in the way
  ShellLog log;
  EXPECT_TRUE(log.Open());
  EXPECT_FALSE(log.IsOpen());
  // Writing to a log without a file must simply do nothing.
  log.Write("ignored");
}

TEST_F(Log, LinesFromManyThreadsStayWholeAndLineBreaksCannotForgeLines) {
  // The log is held by a shared_ptr because installing it shares it with WriteShellLog.
  auto log = std::make_shared<ShellLog>();
  ASSERT_TRUE(log->Open());
  InstallShellLog(log);
  constexpr int kThreads = 4, kLines = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) WriteShellLog("thread " + std::to_string(t) + " line " + std::to_string(i));
    });
  }
  for (auto& thread : threads) thread.join();
  // Each of the two line break characters becomes a space, hence the two spaces in the text
  // expected below.
  WriteShellLog("a\r\nZEVplay: forged");
  const std::string text = LogText();
  size_t lines = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    // Nine is the length of the prefix "ZEVplay: ". A line torn by another thread would fail here
    // or in the count.
    EXPECT_EQ(text.compare(at, 9, "ZEVplay: "), 0) << text.substr(at, end - at);
    at = end + 2;
    ++lines;
  }
  // 4 threads with 50 lines each and the one line with breaks make 201.
  EXPECT_EQ(lines, static_cast<size_t>(kThreads * kLines + 1));
  EXPECT_NE(text.find("ZEVplay: a  ZEVplay: forged\r\n"), std::string::npos);
}

}  // namespace
