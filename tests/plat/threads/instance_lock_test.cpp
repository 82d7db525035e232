/*
 * Checks that a named lock has one holder at a time, within a process and between processes, and
 * that its file lives in a private folder. The fixture redirects the folder through environment
 * variables, so the tests stay out of the user's real one. HolderProcess starts a second program
 * and talks to it over two pipes: its first line tells how its attempt went, and closing its input
 * ends it. Tests must read that line before they try the lock themselves, or the two processes
 * would race for it.
 */
#include "plat/instance_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using plat::InstanceLock;

// Points the lock folder at a fresh ZEV_HOME for each test and restores the
// environment afterwards.
class PlatInstanceLock : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before the first step that can fail, because gtest runs TearDown even after a fatal
    // failure here. An unset variable is kept as nullopt, which differs from one set to an empty
    // string.
    for (const char* name : {"XDG_RUNTIME_DIR", "ZEV_HOME"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array.
    char pattern[] = "/tmp/plat-lock-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home_ = pattern;
    // The runtime folder takes precedence over ZEV_HOME, so it must be unset for the lock to land
    // in home_.
    unsetenv("XDG_RUNTIME_DIR");
    setenv("ZEV_HOME", home_.c_str(), 1);
    // Process id and test name keep runs side by side from using the same lock name.
    name_ = "lock test " + std::to_string(getpid()) + " " + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
    std::error_code ignored;
    fs::remove_all(home_, ignored);
  }

  std::string home_;
  std::string name_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// plat_lock_holder in a process of its own; it holds the lock until its input
// closes or it is killed. Only this process is ever signalled, by its id.
class HolderProcess {
 public:
  explicit HolderProcess(const std::string& name) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    // The child has to drop its copy of the write end of its own input. Otherwise its read would
    // not see the end of input when finish() closes ours, and it would keep waiting.
    posix_spawn_file_actions_addclose(&actions, toChild[1]);
    posix_spawn_file_actions_addclose(&actions, fromChild[0]);
    std::string program = PLAT_LOCK_HOLDER;
    char* argv[] = {program.data(), const_cast<char*>(name.c_str()), nullptr};
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(toChild[0]);
    // With our copy of the write end closed, report() gets end of file if the child dies without
    // printing, where it would otherwise block.
    close(fromChild[1]);
    input_ = toChild[1];
    output_ = fromChild[0];
  }
  ~HolderProcess() {
    finish();
    if (output_ >= 0) close(output_);
  }

  // The first line the holder printed.
  std::string report() {
    // Reads one byte at a time so that nothing after the newline is taken. Returns an empty string
    // when the holder could not be started.
    std::string line;
    char c;
    while (read(output_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  // Lets the holder end normally and waits for it.
  void finish() {
    // The input is closed before waiting, since the child ends only then; the other order would
    // wait forever. A second call does nothing, as both members are -1 by then.
    if (input_ >= 0) close(input_);
    input_ = -1;
    reap();
  }
  // Ends the holder abruptly, as a crash would.
  void kill() {
    // SIGKILL leaves the holder no chance to clean up, so the system itself has to free the lock.
    // The qualified name is needed because this method hides the global one.
    if (pid_ > 0) ::kill(pid_, SIGKILL);
    reap();
  }

 private:
  void reap() {
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    // Once waited for, the id may be given to another process, so it is forgotten at once.
    pid_ = -1;
  }
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
};

TEST_F(PlatInstanceLock, FileNamesAreSafeBoundedAndDistinct) {
  const std::string fromPath = plat::instanceLockFileName("C:\\Games\\Zantor.dll");
  // rfind with position 0 tests for a prefix. The colon and both backslashes each become an
  // underscore, and a distinguishing tail follows the dash.
  EXPECT_EQ(fromPath.rfind("C__Games_Zantor.dll-", 0), 0u) << fromPath;
  EXPECT_EQ(fromPath.substr(fromPath.size() - 5), ".lock");

  struct Case {
    std::string a, b;
  };
  // Replacing characters alone would turn "a/b" and "a_b" into the same text, and the second pair
  // differs only in case, so the names must differ elsewhere.
  for (const Case& c : {Case{"a/b", "a_b"}, Case{"Zantor", "zantor"}, Case{"../x", "__/x"}}) {
    EXPECT_NE(plat::instanceLockFileName(c.a), plat::instanceLockFileName(c.b)) << c.a << " vs " << c.b;
  }
  // The explicit length 5 keeps the zero byte and the "c" after it in the last string.
  for (const std::string& hostile : {std::string(1000, 'x'), std::string("../../etc/passwd"), std::string("a\nb\0c", 5)}) {
    const std::string file = plat::instanceLockFileName(hostile);
    EXPECT_LE(file.size(), 96u + 14u);
    EXPECT_EQ(file.find('/'), std::string::npos);
    EXPECT_EQ(file.find('\n'), std::string::npos);
  }
}

TEST_F(PlatInstanceLock, LockFolderIsPrivateUnderZevHome) {
  EXPECT_EQ(plat::instanceLockFolder(), home_ + "/run");
  struct stat info {};
  ASSERT_EQ(stat((home_ + "/run").c_str(), &info), 0);
  // The mask 077 picks the permission bits of group and others; none may be set.
  EXPECT_EQ(info.st_mode & 077, 0u);
}

TEST_F(PlatInstanceLock, TheRuntimeFolderComesFirst) {
  const std::string runtime = home_ + "/runtime";
  ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  EXPECT_EQ(plat::instanceLockFolder(), runtime + "/zev");
  InstanceLock lock = InstanceLock::acquire(name_);
  ASSERT_TRUE(lock.held());
  EXPECT_TRUE(fs::exists(runtime + "/zev/" + plat::instanceLockFileName(name_)));
}

TEST_F(PlatInstanceLock, AFolderOthersMayWriteIsRefused) {
  ASSERT_EQ(mkdir((home_ + "/run").c_str(), 0700), 0);
  // The mode given to mkdir is cut down by the umask, for example 0777 to 0755, so a separate
  // chmod opens the folder to everyone.
  ASSERT_EQ(chmod((home_ + "/run").c_str(), 0777), 0);
  EXPECT_NE(plat::instanceLockFolder(), home_ + "/run");
}

TEST_F(PlatInstanceLock, SecondHoldInTheSameProcessIsRefusedUntilRelease) {
  InstanceLock first = InstanceLock::acquire(name_);
  ASSERT_TRUE(first.held()) << first.error();
  EXPECT_EQ(first.error(), plat::INSTANCE_LOCK_HELD);
  EXPECT_TRUE(plat::instanceLockIsHeld(name_));

  InstanceLock second = InstanceLock::acquire(name_);
  EXPECT_FALSE(second.held());
  EXPECT_EQ(second.error(), plat::INSTANCE_LOCK_ALREADY_HELD);
  EXPECT_EQ(plat::INSTANCE_LOCK_ALREADY_HELD, 183u);

  first.release();
  EXPECT_FALSE(plat::instanceLockIsHeld(name_));
  // The temporary lock is destroyed at the end of this statement, so it holds nothing afterwards.
  EXPECT_TRUE(InstanceLock::acquire(name_).held());
}

TEST_F(PlatInstanceLock, MovingKeepsTheHoldAndDestructionReleases) {
  {
    InstanceLock moved;
    {
      // original is destroyed at the inner brace after being moved from. That must not free the
      // lock, which moved now owns until the outer brace.
      InstanceLock original = InstanceLock::acquire(name_);
      moved = std::move(original);
    }
    EXPECT_TRUE(moved.held());
    EXPECT_TRUE(plat::instanceLockIsHeld(name_));
  }
  EXPECT_FALSE(plat::instanceLockIsHeld(name_));
}

TEST_F(PlatInstanceLock, AHoldInAnotherProcessIsReportedAsAlreadyExisting) {
  HolderProcess holder(name_);
  // Waiting for this line makes sure the child has the lock before this process tries for it.
  ASSERT_EQ(holder.report(), "held");
  InstanceLock mine = InstanceLock::acquire(name_);
  EXPECT_FALSE(mine.held());
  EXPECT_EQ(mine.error(), plat::INSTANCE_LOCK_ALREADY_HELD);
  holder.finish();
  EXPECT_TRUE(InstanceLock::acquire(name_).held());
}

TEST_F(PlatInstanceLock, OurHoldIsSeenByAnotherProcess) {
  InstanceLock mine = InstanceLock::acquire(name_);
  ASSERT_TRUE(mine.held());
  HolderProcess holder(name_);
  EXPECT_EQ(holder.report(), "busy 183");
}

TEST_F(PlatInstanceLock, TheLockIsFreedWhenItsHolderDies) {
  HolderProcess holder(name_);
  ASSERT_EQ(holder.report(), "held");
  ASSERT_TRUE(plat::instanceLockIsHeld(name_));
  // Returns only after the child has been waited for, so the next attempt does not race with its
  // death.
  holder.kill();
  InstanceLock mine = InstanceLock::acquire(name_);
  EXPECT_TRUE(mine.held()) << mine.error();
}

}  // namespace
