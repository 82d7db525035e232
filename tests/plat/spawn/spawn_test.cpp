/*
 * Starts child programs and opens links through plat, then checks what the child really received.
 * The child is mostly a small shell script that writes its arguments and working folder into a
 * scratch folder. The tests wait for it to end, so its files are complete when they are read back.
 * The link tests install the same script as the opener; that setting outlives a single call, so
 * each test that makes it clears it again with an empty string.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <sys/stat.h>

#include <cerrno>

#include "../paths/scratch_folder.h"
#include "plat/spawn.h"

namespace {

using testing_support::EnvironmentOverride;
using testing_support::ScratchFolder;

// A stand-in program that records its working folder and every argument it
// receives, each ended by a NUL byte, into the file named by $ZEV_TEST_RECORD.
class RecordingProgram {
 public:
  // The script empties its record before adding arguments, so a second run replaces the first and
  // a run without arguments still leaves a file. It exits with 7, a code that a plain success or a
  // common failure would not give by chance.
  RecordingProgram() : record_("ZEV_TEST_RECORD", folder_ / "record") {
    folder_.write("recorder.sh",
                  "#!/bin/sh\n"
                  "out=\"$ZEV_TEST_RECORD\"\n"
                  "pwd > \"$out.pwd\"\n"
                  ": > \"$out\"\n"
                  "for a in \"$@\"; do printf '%s\\0' \"$a\" >> \"$out\"; done\n"
                  "exit 7\n");
    // It is started directly, not through a shell command, so it needs the execute bit.
    chmod(program().c_str(), 0755);
  }
  std::string program() const { return folder_ / "recorder.sh"; }
  // The script creates the record even when it gets no arguments, so the file exists exactly when
  // it ran.
  bool ran() const { return testing_support::exists(folder_ / "record"); }
  // Cuts the record at its NUL bytes. As each argument is ended by one, empty arguments survive:
  // the bytes a, NUL, NUL give "a" and "".
  std::vector<std::string> arguments() const {
    const std::string bytes = testing_support::readFile(folder_ / "record");
    std::vector<std::string> result;
    size_t at = 0;
    while (at < bytes.size()) {
      const size_t end = bytes.find('\0', at);
      result.push_back(bytes.substr(at, end - at));
      at = end + 1;
    }
    return result;
  }
  std::string workingFolder() const {
    std::string text = testing_support::readFile(folder_ / "record.pwd");
    // Takes off just the newline that pwd adds.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  const ScratchFolder& folder() const { return folder_; }

 private:
  // Must stay declared before record_, whose initialiser builds a path from it.
  ScratchFolder folder_;
  EnvironmentOverride record_;
};

TEST(StartProgram, ArgumentsPassThroughUnchanged) {
  RecordingProgram recorder;
  // Nearly all of these would change if a shell read them again: $HOME would expand, * would list
  // files and the empty one would vanish. The last is not valid UTF-8 and must pass as raw bytes.
  const std::vector<std::string> arguments = {
      "with blank", "\"double quoted\"", "'single'", "$HOME", "; rm -rf /tmp/x", "*", "", "back\\slash",
      "tab\there",  "new\nline",        "`id`",     "&&",    "-n",              "\xE9t\xE9",
  };
  // The first element is the program itself. The script's "$@" leaves it out, so the record is
  // compared with the rest alone.
  std::vector<std::string> argv = {recorder.program()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const plat::SpawnResult result = plat::startProgram(argv, {}, plat::SpawnWait::yes);
  ASSERT_EQ(result.error, 0);
  EXPECT_GT(result.pid, 0);
  EXPECT_EQ(result.exitCode, 7);
  EXPECT_EQ(recorder.arguments(), arguments);
}

TEST(StartProgram, WorkingFolderAndFailures) {
  RecordingProgram recorder;
  recorder.folder().makeFolder("Work Place");
  // The folder is given with a backslash and in the wrong case, and must still resolve to the real
  // "Work Place".
  const plat::SpawnResult result = plat::startProgram({recorder.program()}, recorder.folder().path() + "\\WORK place",
                                                      plat::SpawnWait::yes);
  ASSERT_EQ(result.error, 0);
  EXPECT_EQ(recorder.workingFolder(), recorder.folder() / "Work Place");

  // A missing path and a name not found in PATH give the same error, while an empty command line
  // is refused as an invalid argument.
  EXPECT_EQ(plat::startProgram({recorder.folder() / "no-such-program"}, {}, plat::SpawnWait::yes).error, ENOENT);
  EXPECT_EQ(plat::startProgram({"zev-no-such-program-in-path"}, {}, plat::SpawnWait::yes).error, ENOENT);
  EXPECT_EQ(plat::startProgram({}, {}, plat::SpawnWait::yes).error, EINVAL);
  const plat::SpawnResult searched = plat::startProgram({"true"}, {}, plat::SpawnWait::yes);
  EXPECT_EQ(searched.error, 0) << "names without a folder are searched in PATH";
  EXPECT_EQ(searched.exitCode, 0);
}

TEST(StartProgram, ChildInheritsNoOtherDescriptors) {
  RecordingProgram recorder;
  // A descriptor opened without close-on-exec, like a lock file some code forgot to mark.
  const int opened = open((recorder.folder() / "lock").c_str(), O_CREAT | O_RDWR, 0600);
  ASSERT_GE(opened, 0);
  // A high number, so that it cannot be mistaken for one the child opens itself.
  const int leaked = fcntl(opened, F_DUPFD, 90);
  // Only the high duplicate stays open in this process, and it is closed after the child has
  // ended, so it was there to be inherited.
  close(opened);
  ASSERT_GE(leaked, 90);
  const plat::SpawnResult result =
      plat::startProgram({"/bin/sh", "-c", "ls /proc/self/fd > \"$ZEV_TEST_RECORD\""}, {}, plat::SpawnWait::yes);
  close(leaked);
  ASSERT_EQ(result.error, 0);
  std::string listed = testing_support::readFile(recorder.folder() / "record");
  std::vector<std::string> descriptors;
  for (size_t at = 0; at < listed.size();) {
    const size_t end = listed.find('\n', at);
    descriptors.push_back(listed.substr(at, end - at));
    // A last line without a newline ends the loop instead of wrapping round to 0.
    at = end == std::string::npos ? listed.size() : end + 1;
  }
  // 0, 1, 2 and the one ls opens to read the folder.
  EXPECT_EQ(std::count(descriptors.begin(), descriptors.end(), std::to_string(leaked)), 0)
      << "inherited descriptors: " << listed;
  EXPECT_LE(descriptors.size(), 4u) << listed;
}

TEST(OpenLink, HandsWebLinksToTheOpenerUnchanged) {
  RecordingProgram recorder;
  plat::setLinkOpener(recorder.program());
  // Upper-case schemes are accepted, and blanks, quotes and shell characters must not be escaped
  // or split.
  const char* const links[] = {
      "http://127.0.0.1/zantor/index.html",
      "https://localhost:8443/a b?x=1&y='2';z=\"3\"",
      "HTTP://LOCALHOST/",
      "https://127.0.0.1/$(id)`id`",
  };
  for (const char* link : links) {
    const plat::SpawnResult result = plat::openLink(link, plat::SpawnWait::yes);
    EXPECT_EQ(result.error, 0) << link;
    // Exactly one argument, byte for byte the link.
    EXPECT_EQ(recorder.arguments(), std::vector<std::string>{link});
  }
  plat::setLinkOpener("");
}

TEST(OpenLink, RefusesEverythingButWebLinks) {
  RecordingProgram recorder;
  plat::setLinkOpener(recorder.program());
  // Beside other schemes, paths and options, the list holds near misses of a web link: a leading
  // blank or dash, one slash, no host, a control character, a longer scheme name.
  const char* const refused[] = {
      "file:///etc/passwd",
      "FILE:///etc/passwd",
      "javascript:alert(1)",
      "JavaScript:alert(1)",
      "data:text/html,<script>alert(1)</script>",
      "vbscript:msgbox",
      "ftp://127.0.0.1/x",
      "mailto:someone@127.0.0.1",
      "about:blank",
      "/etc/passwd",
      "C:\\Programs\\tool.exe",
      "--help",
      "-http://127.0.0.1/",
      " http://127.0.0.1/",
      "http:/127.0.0.1",
      "http://",
      "https:///etc/passwd",
      "http://127.0.0.1/\nsecond line",
      "http://127.0.0.1/\x7f",
      "httpx://127.0.0.1/",
      "",
  };
  for (const char* link : refused) {
    EXPECT_FALSE(plat::isOpenableLink(link)) << link;
    EXPECT_EQ(plat::openLink(link, plat::SpawnWait::yes).error, EPERM) << link;
  }
  // EPERM alone would not show that nothing was started; the absent record does.
  EXPECT_FALSE(recorder.ran()) << "the opener never ran";
  plat::setLinkOpener("");
}

TEST(OpenLink, OpenerComesFromSettingThenEnvironmentThenPath) {
  RecordingProgram recorder;
  {
    EnvironmentOverride opener("ZEV_LINK_OPENER", recorder.program());
    EXPECT_EQ(plat::linkOpener(), recorder.program());
    plat::setLinkOpener("/usr/bin/true");
    EXPECT_EQ(plat::linkOpener(), "/usr/bin/true") << "the setting wins";
    // An empty setting counts as none, so the environment's opener is used again.
    plat::setLinkOpener("");
    EXPECT_EQ(plat::openLink("http://127.0.0.1/", plat::SpawnWait::yes).error, 0);
    EXPECT_EQ(recorder.arguments(), std::vector<std::string>{"http://127.0.0.1/"});
  }
  EnvironmentOverride noOpener("ZEV_LINK_OPENER", std::nullopt);
  // PATH now holds only the scratch folder, which contains nothing but the recorder, so the search
  // finds no opener. The name comes back empty and opening fails with ENOENT.
  EnvironmentOverride noPath("PATH", recorder.folder().path());
  EXPECT_EQ(plat::linkOpener(), "");
  EXPECT_EQ(plat::openLink("http://127.0.0.1/", plat::SpawnWait::yes).error, ENOENT);
}

}  // namespace
