// Installing fetched files: expanded into place atomically, checked against
// the manifest, kept inside the shell folder, and nothing lost when the
// process dies between writing and replacing. Then the expansion manager's
// loop over a queue of such files.

#include "core/FileInstaller.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <vector>

#include "ManifestTestKeys.h"
#include "ShellTestHome.h"
#include "core/ShellIni.h"
#include "core/LzExpander.h"
#include "core/ShellManifest.h"
#include "core/ZEVexpandMgr.h"
#include "plat/clock.h"

namespace {

namespace fs = std::filesystem;
using shell::InstallExpandedFile;
using testing_support::readFile;

// data compressed by mscompress, as the update servers publish it.
std::string Compressed(const testing_support::ScratchFolder& folder, const std::string& data) {
  // Every call reuses work/in, and mscompress writes its result beside it as work/in_. The result
  // is read back before returning, so a later call cannot disturb an earlier one's bytes.
  folder.write("work/in", data);
  shell_test::CommandOutput("mscompress '" + (folder / "work/in") + "' 2>&1");
  return readFile(folder / "work/in_");
}

// The lines are 19 to 21 bytes long and repeat after 101 of them, which gives about 398 KB. That
// compresses well and is far longer than the expander's 4096-byte window, so the window wraps many
// times.
std::string LargeText() {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i % 101) + " of the file\n";
  return text;
}

class Install : public shell_test::ShellTestHome {
 protected:
  // Writes the bytes as a new numbered download and returns its path. The counter keeps several
  // downloads of one test apart.
  std::string Fetched(const std::string& bytes) {
    home_.write("fetched/f" + std::to_string(++count_), bytes);
    return home_ / ("fetched/f" + std::to_string(count_));
  }
  int count_ = 0;
};

TEST_F(Install, ExpandsIntoPlaceAndReplacesTheOldFile) {
  const std::string text = LargeText();
  home_.write("shell/Data/Big.txt", "old version");
  const std::string source = Fetched(Compressed(home_, text));
  // The name differs from the existing Big.txt in case and separator. It must replace that file
  // rather than create a second one beside it, which is why the result is read under the old
  // spelling.
  EXPECT_EQ(InstallExpandedFile(source, shellFolder(), "data\\big.txt", std::nullopt), 0);
  // Comparing inside EXPECT_TRUE keeps a failure from printing both large texts.
  EXPECT_TRUE(readFile(inShell("Data/Big.txt")) == text);
  EXPECT_FALSE(fs::exists(inShell("Data/.Big.txt.zevinst"))) << "no temporary file is left";
  EXPECT_TRUE(fs::exists(source)) << "the caller deletes the download";

  EXPECT_EQ(InstallExpandedFile(Fetched("plain bytes"), shellFolder(), "plain.bin", std::nullopt), 0);
  EXPECT_EQ(readFile(inShell("plain.bin")), "plain bytes") << "uncompressed files are exact copies";
}

TEST_F(Install, FailuresLeaveTheOldFileAndNothingOutside) {
  home_.write("shell/lib.so", "old library");
  // The manifest lists lib.so with the digest of "new library", so of the two downloads below only
  // the second may replace the old file.
  const auto manifest =
      shell::FileManifest::Verify(shell_test::SignedManifest({shell_test::EntryFor("lib.so", "new library")}),
                                  shell::ManifestPublicKey());
  ASSERT_TRUE(manifest);
  EXPECT_EQ(InstallExpandedFile(Fetched("evil library"), shellFolder(), "lib.so", manifest),
            shell::kInstallNotInManifest);
  EXPECT_EQ(readFile(inShell("lib.so")), "old library");
  EXPECT_EQ(InstallExpandedFile(Fetched("new library"), shellFolder(), "lib.so", manifest), 0);
  EXPECT_EQ(readFile(inShell("lib.so")), "new library");

  // The cut keeps the header, which still announces the full length, so the expander runs out of
  // data before reaching it. No manifest is given here: the expander alone must notice the loss.
  const std::string cut = Compressed(home_, LargeText());
  EXPECT_EQ(InstallExpandedFile(Fetched(cut.substr(0, cut.size() / 2)), shellFolder(), "lib.so", std::nullopt),
            shell::kLzErrorRead);
  EXPECT_EQ(readFile(inShell("lib.so")), "new library") << "a truncated download changes nothing";

  EXPECT_EQ(InstallExpandedFile(Fetched("x"), shellFolder(), "Missing\\x.txt", std::nullopt),
            shell::kInstallCannotCreate) << "folders are not created";
  for (const char* name : {"..\\outside.txt", "/tmp/outside.txt", "C:\\outside.txt", "Data/../../outside.txt"})
    EXPECT_EQ(InstallExpandedFile(Fetched("x"), shellFolder(), name, std::nullopt), shell::kInstallCannotCreate)
        << name;
  // The name Linked\x.txt has nothing suspicious in its text. It can be refused only by looking at
  // the folder on disk, where Linked is a symbolic link to a place outside the shell folder.
  fs::create_directories(home_ / "elsewhere");
  fs::create_symlink(home_ / "elsewhere", inShell("Linked"));
  EXPECT_EQ(InstallExpandedFile(Fetched("x"), shellFolder(), "Linked\\x.txt", std::nullopt),
            shell::kInstallCannotCreate) << "a folder that is a link leads outside";
  EXPECT_TRUE(fs::is_empty(home_ / "elsewhere"));
  EXPECT_FALSE(fs::exists(home_ / "outside.txt"));
  // A download that cannot be opened is reported with the expander's own code, not with one of the
  // install codes.
  EXPECT_EQ(InstallExpandedFile(home_ / "no-such-download", shellFolder(), "y.txt", std::nullopt),
            shell::kLzErrorBadInHandle);
}

TEST_F(Install, AProcessKilledBetweenWriteAndReplaceLosesNothing) {
  home_.write("shell/Game.so", "the running version");
  const std::string source = Fetched(Compressed(home_, LargeText()));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The last argument is called once the temporary file is written and before it replaces the
    // target. SIGKILL cannot be caught, so no clean-up code runs, as in a real crash.
    InstallExpandedFile(source, shellFolder(), "Game.so", std::nullopt, [] { ::kill(::getpid(), SIGKILL); });
    // Reached only if the hook did not kill the child; the WIFSIGNALED check then fails. _exit
    // also keeps the child from running the test program's exit handlers, which belong to the
    // parent.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child died between write and replace";
  EXPECT_EQ(readFile(inShell("Game.so")), "the running version") << "the old file is whole";
  std::set<std::string> names;
  for (const auto& item : fs::recursive_directory_iterator(home_ / "shell")) names.insert(item.path().filename());
  EXPECT_EQ(names, (std::set<std::string>{"Game.so", ".Game.so.zevinst"})) << "only its own temporary file is left";
  EXPECT_TRUE(readFile(inShell(".Game.so.zevinst")) == LargeText()) << "written whole before the kill";

  // The leftover temporary file has the name this install needs for its own, so it must not get in
  // the way.
  EXPECT_EQ(InstallExpandedFile(source, shellFolder(), "Game.so", std::nullopt), 0) << "the next start installs it";
  EXPECT_TRUE(readFile(inShell("Game.so")) == LargeText());
  EXPECT_FALSE(fs::exists(inShell(".Game.so.zevinst")));
}

TEST_F(Install, ABatchKilledBetweenItsRenamesLeavesEachFileOldOrWhole) {
  home_.write("shell/a.txt", "old a");
  home_.write("shell/b.txt", "old b");
  const std::string text = LargeText();
  const std::string a = Fetched(Compressed(home_, text)), b = Fetched("new b");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::vector<shell::PreparedInstall> batch(2);
    // Both files are prepared before either is renamed. A failure here exits with 1 instead of
    // dying by the signal, so the parent does not mistake it for the kill it expects.
    if (shell::PrepareExpandedFile(a, shellFolder(), "a.txt", std::nullopt, batch[0]) != 0 ||
        shell::PrepareExpandedFile(b, shellFolder(), "b.txt", std::nullopt, batch[1]) != 0)
      _exit(1);
    int renames = 0;
    // The hook runs before each rename. At the first call the count is 1 and a.txt is replaced; at
    // the second it is 2 and the process dies with b.txt still waiting.
    shell::CommitPreparedInstalls(batch, [&] {
      if (++renames == 2) ::kill(::getpid(), SIGKILL);
    });
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child died between the two renames";
  EXPECT_TRUE(readFile(inShell("a.txt")) == text) << "the first file is the whole new one";
  EXPECT_EQ(readFile(inShell("b.txt")), "old b") << "the second is still the old one";
  EXPECT_EQ(readFile(inShell(".b.txt.zevinst")), "new b") << "its new bytes were flushed before any rename";
}

// Stands in for the shell as the expansion manager sees it. The manager calls it from its own
// thread while the test runs on another, hence the atomic flag and the mutex around the list.
class RecordingHost : public shell::ExpansionHost {
 public:
  bool ShouldContinue() override { return goOn; }
  void FileInstalled(const shell::FileListEntry& entry) override {
    std::lock_guard<std::mutex> guard(mutex);
    installed.push_back(entry.Name());
  }
  std::atomic<bool> goOn{true};
  std::mutex mutex;
  std::vector<std::string> installed;
};

TEST_F(Install, TheExpansionThreadInstallsRecordsAndReportsEachFile) {
  fs::create_directories(inShell("Data"));
  RecordingHost host;
  shell::ZEVexpandMgr manager(host);
  const std::string text = LargeText();
  const std::string a = Fetched(Compressed(home_, text)), b = Fetched("plain"), c = Fetched("lost");
  // The first file is queued before the thread starts and the others after, so the loop must pick
  // up both waiting and late work. The end marker goes last, because it ends the loop.
  manager.Enqueue(a, shell::FileListEntry("Data\\a.txt " + std::to_string(text.size()) + " 1-1-99 10:00"), 0);
  ASSERT_TRUE(manager.Start(plat::THREAD_PRIORITY_NORMAL));
  manager.Enqueue(b, shell::FileListEntry("b.txt 5 1-2-99 11:00"), 0);
  manager.Enqueue(c, shell::FileListEntry("Nowhere\\c.txt 4 d t"), 0);
  manager.QueueEndMarker();
  // Wait must have returned before the checks below: by then the thread has finished, so the
  // host's list can be read without its mutex.
  ASSERT_EQ(manager.Wait(20000), plat::WAIT_OBJECT_0 + 1) << "the end marker ends the loop";

  EXPECT_TRUE(readFile(inShell("Data/a.txt")) == text);
  EXPECT_EQ(readFile(inShell("b.txt")), "plain");
  EXPECT_EQ(shell::GetFileTimestamp("Data\\a.txt"), "1-1-99 10:00");
  EXPECT_EQ(shell::GetFileTimestamp("b.txt"), "1-2-99 11:00");
  EXPECT_TRUE(shell::FileListEntry("b.txt 5 1-2-99 11:00").IsUpToDate());
  for (const std::string& download : {a, b, c}) EXPECT_FALSE(fs::exists(download)) << "downloads are deleted";
  EXPECT_EQ(host.installed, (std::vector<std::string>{"Data\\a.txt", "b.txt"}));
  // The three terms are the large text, "plain" with 5 bytes and "lost" with 4. The last one could
  // not be installed, yet its bytes are added too, so the total covers the whole queue.
  EXPECT_EQ(manager.ExpandedBytes(), text.size() + 5 + 4) << "failed files count too";
  const auto errors = manager.Errors();
  ASSERT_EQ(errors.size(), 1u);
  // The path is the shell folder plus the name as listed, so the backslash stays in it.
  EXPECT_EQ(errors[0].fileName, inShell("Nowhere\\c.txt"));
  // The code is spelled as a number because DisplayText puts that number into the message.
  EXPECT_EQ(errors[0].code, 9004);
  EXPECT_EQ(errors[0].phase, shell::kPhaseExpansion);
  EXPECT_EQ(errors[0].DisplayText(), "Expansion Error 9004");
}

TEST_F(Install, ACancelEndsTheLoopBeforeTheNextFile) {
  RecordingHost host;
  shell::ZEVexpandMgr manager(host);
  // Set before Start, so the thread finds the cancel at its first question. No end marker is
  // queued: the loop has to end through ShouldContinue alone, and Wait reports that end with the
  // same value.
  host.goOn = false;
  manager.Enqueue(Fetched("x"), shell::FileListEntry("x.txt 1 d t"), 0);
  ASSERT_TRUE(manager.Start(plat::THREAD_PRIORITY_NORMAL));
  ASSERT_EQ(manager.Wait(5000), plat::WAIT_OBJECT_0 + 1);
  EXPECT_FALSE(fs::exists(inShell("x.txt")));
  EXPECT_TRUE(host.installed.empty());
}

}  // namespace
