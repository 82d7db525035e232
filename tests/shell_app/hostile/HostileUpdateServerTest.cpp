// ZEVshell, started from its folder as a member starts it (headless), against
// a scripted hostile configuration and update server on loopback: what the
// server may send and what must come of it, read from the shell's own log,
// the server's transcript and the files on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "../../shell_core/ManifestTestKeys.h"
#include "ShellProgram.h"
#include "plat/registry.h"

namespace {

namespace fs = std::filesystem;
using shell_program::ReadFile;
using shell_program::Spawn;
using shell_program::WaitExit;
using shell_program::WaitFor;
using shell_program::WriteFile;

// One reply of the server's script.
struct Reply {
  // Raw bytes, which may include unprintable ones; they travel to the server's script as hex.
  std::string body;
  int status = 200;
  std::optional<std::string> length = std::nullopt;  // the Content-Length text; unset: the real one
  // Set at most one of this and length, since Json writes the same key for both.
  bool noLength = false;
  // Zero is a real value here, a reply whose body never comes, which is why "all" has to be -1.
  int send = -1;  // bytes of the body sent; -1: all
  int delayMs = 0;
  bool stall = false;
};

// Each byte gives two digits, the high half first: 'A' is 0x41 and becomes "41". The loop variable
// is unsigned because a byte such as 0x88 would be negative as a signed char and index before the
// table.
std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const unsigned char c : bytes) text += std::string{kDigits[c >> 4], kDigits[c & 15]};
  return text;
}

// Written by hand without escaping, so paths and length texts must hold no quotes or backslashes.
// Bodies may hold anything, being hex. The optional keys appear only when a test has set them.
std::string Json(const std::map<std::string, Reply>& script) {
  std::string text = "{";
  for (const auto& [path, reply] : script) {
    // The text is longer than the opening brace once an entry has been written, so the comma goes
    // between entries and not before the first.
    if (text.size() > 1) text += ",";
    text += "\"" + path + "\":{\"status\":" + std::to_string(reply.status) + ",\"body_hex\":\"" + Hex(reply.body) +
            "\"";
    if (reply.noLength) text += ",\"length\":null";
    if (reply.length) text += ",\"length\":\"" + *reply.length + "\"";
    if (reply.send >= 0) text += ",\"send\":" + std::to_string(reply.send);
    if (reply.delayMs) text += ",\"delay_ms\":" + std::to_string(reply.delayMs);
    if (reply.stall) text += ",\"stall\":true";
    text += "}";
  }
  return text + "}";
}

// The program's own version, as its resource script gives it.
std::string ProgramVersion() {
  const std::string rc = ReadFile(std::string(ZEV_TEST_SOURCE_DIR) + "/resources/shell/ZEVshell.rc");
  std::smatch match;
  // Without a FILEVERSION line the result is empty, and Publish would then announce an empty
  // version.
  if (!std::regex_search(rc, match, std::regex(R"(FILEVERSION\s+(\d+),(\d+),(\d+),(\d+))"))) return "";
  // The script separates the four numbers by commas, the configuration by dots: 1,2,3,4 becomes
  // 1.2.3.4.
  return match[1].str() + "." + match[2].str() + "." + match[3].str() + "." + match[4].str();
}

// A compressed file of the given bytes, every item a literal, whose header
// gives `length` as the expanded length.
std::string LiteralSzdd(const std::string& bytes, uint32_t length) {
  // The header takes 14 bytes: eight of signature, two single characters and four of length.
  // Nothing compares the length with the bytes given, which is what lets a test make the two
  // disagree.
  std::string out("SZDD\x88\xF0\x27\x33", 8);
  out += 'A';
  out += 't';
  // Lowest byte first: a length of 40 is written as 28 00 00 00 in hex.
  for (int i = 0; i < 4; ++i) out += static_cast<char>(length >> (8 * i));
  // Each flag byte covers the next eight items, and all its bits set mark them as literals. Forty
  // bytes of data thus make five groups of nine, 45 bytes after the header. A last group may be
  // shorter, as substr stops at the end.
  for (size_t at = 0; at < bytes.size(); at += 8) {
    out += '\xFF';
    out += bytes.substr(at, 8);
  }
  return out;
}

int Mode(const std::string& path) {
  struct stat info {};
  // The mask keeps the permission bits and drops the file type, so the result compares directly
  // with 0644 or 0755. The -1 for a file that cannot be examined equals no real mode.
  return ::stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

// Installed as eula.abc and also used for that file's manifest entry, so the two agree.
const char kAgreement[] = "The member agreement.\n";
// Nobody sits at a headless shell, so the script presses button 1 in dialog 141 and answers two
// message boxes with 1.
const char kAnswers[] = "dialog 141 press 1\nmsgbox 1\nmsgbox 1\n";

class HostileUpdateServerBase : public testing::Test {
 protected:
  HostileUpdateServerBase() {
    // mkdtemp writes the chosen name into this array, so it cannot be a constant string.
    char pattern[] = "/tmp/zev-hostile-XXXXXX";
    dir_ = mkdtemp(pattern) ? pattern : "";
    shell_ = dir_ + "/shell";
    fs::create_directories(shell_ + "/Data");
    fs::create_directories(dir_ + "/home");
    fs::create_directories(dir_ + "/runtime");
    // The folder is passed as XDG_RUNTIME_DIR, which has to be open to its owner alone.
    fs::permissions(dir_ + "/runtime", fs::perms::owner_all);
    for (const char* file : {"ZEVshell", "ZEVauth.so"}) Install(Built(file), file);
    WriteFile(shell_ + "/eula.abc", kAgreement);
    // One round per name, so a file that always fails is given up quickly.
    SetLimit("DownloadAttempts", 1);
  }

  // The processes end before the folder goes, because they still write into it. The tests for a
  // positive pid matter: kill with -1 would signal every process this user may signal.
  ~HostileUpdateServerBase() override {
    if (shellPid_ > 0) StopShell();
    if (serverPid_ > 0) {
      ::kill(serverPid_, SIGTERM);
      WaitExit(serverPid_, 10000);
    }
    if (!std::getenv("ZEV_KEEP_TEST_FOLDERS")) fs::remove_all(dir_);
  }

  static std::string Built(const std::string& name) { return std::string(ZEV_TEST_BINARY_DIR) + "/bin/" + name; }
  std::string InShell(const std::string& name) const { return shell_ + "/" + name; }

  // A file of the build, linked (or copied) into the shell folder.
  void Install(const std::string& from, const std::string& name) {
    std::error_code error;
    // A link shares its contents with the build's own file, so a test that wants other contents
    // must remove the name first and not write through it. Where linking fails, for example across
    // file systems, the file is copied.
    fs::create_hard_link(from, InShell(name), error);
    if (error) fs::copy_file(from, InShell(name));
  }

  // A value of HKEY_LOCAL_MACHINE\Software\ZEV\ZEVshell in the shell's settings home.
  void SetLimit(const char* name, plat::DWORD value) {
    const char* before = std::getenv("ZEV_HOME");
    // Copied into a string because the setenv below may invalidate the pointer that getenv
    // returned.
    const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
    // The registry calls run in the test's own process, so its ZEV_HOME is pointed at the folder
    // the shell will be given, and put back afterwards.
    setenv("ZEV_HOME", (dir_ + "/home").c_str(), 1);
    plat::HKEY key = nullptr;
    EXPECT_EQ(plat::regCreateKey(plat::HKEY_LOCAL_MACHINE, "Software\\ZEV\\ZEVshell", plat::KEY_ALL_ACCESS, &key,
                                 nullptr),
              plat::ERROR_SUCCESS);
    EXPECT_EQ(plat::regSetValue(key, name, plat::REG_DWORD, reinterpret_cast<const plat::BYTE*>(&value), 4),
              plat::ERROR_SUCCESS);
    plat::regCloseKey(key);
    if (saved) {
      setenv("ZEV_HOME", saved->c_str(), 1);
    } else {
      // A variable that was unset is removed again; setting it to an empty text would not be the
      // same state.
      unsetenv("ZEV_HOME");
    }
  }

  // shell.cfg (naming this server as the update server), files.lst and the
  // signed manifest.
  void Publish(const std::vector<std::string>& filesLst, const std::vector<shell::ManifestEntry>& manifest,
               const std::string& version = ProgramVersion()) {
    std::string list;
    for (const std::string& line : filesLst) list += line + "\r\n";
    // The port is known only once the server runs, after this text is written, so the address
    // carries a marker in its place.
    script_["/cfg/shell.cfg"] =
        Reply{"updateserver = 127.0.0.1:@PORT@\nShellVersion = " + version + "\nmovies = 0\nupdatebase = /zev/\n"};
    script_["/cfg/files.lst"] = Reply{list};
    // A test that wants another reply changes or erases the entry after Publish and before Start,
    // because Publish overwrites these three and Start writes the script out once.
    script_["/cfg/manifest.sig"] = Reply{shell_test::SignedManifest(manifest)};
  }

  // The server with the script so far, then the shell as the member starts
  // it: from its folder, with the configuration URL.
  void Start(const std::string& automation = kAnswers) {
    // The order matters: the script is on disk before the server starts, and the shell starts only
    // when the port file exists, since its URL needs the port. A failing ASSERT leaves this
    // function only, not the test that called it.
    const std::string portFile = dir_ + "/port.txt";
    WriteFile(dir_ + "/script.json", Json(script_));
    serverPid_ = Spawn({"/usr/bin/env", "python3",
                        std::string(ZEV_TEST_SOURCE_DIR) + "/tests/shell_app/hostile/hostile_update_server.py",
                        dir_ + "/script.json", portFile, dir_ + "/transcript.txt", "240"},
                       {}, dir_ + "/server.out");
    ASSERT_GT(serverPid_, 0);
    ASSERT_TRUE(WaitFor([&] { return fs::exists(portFile); }, 20000)) << ReadFile(dir_ + "/server.out");
    WriteFile(dir_ + "/automation.txt", automation);
    // Taken before the shell is spawned, so measured times include its start-up.
    started_ = std::chrono::steady_clock::now();
    // The URL ends in /cfg, the folder under which Publish files its three replies. The last
    // argument is the shell folder, from which the program is to run.
    shellPid_ = Spawn({InShell("ZEVshell"), "http://127.0.0.1:" + ReadFile(portFile) + "/cfg"},
                      {{"ZEV_HOME", dir_ + "/home"},
                       {"XDG_RUNTIME_DIR", dir_ + "/runtime"},
                       {"ZEV_SHELL_AUTOMATION", dir_ + "/automation.txt"},
                       {"ZEV_AUDIO", "null"}},
                      dir_ + "/shell.out", shell_);
    ASSERT_GT(shellPid_, 0);
  }

  std::string Log() const { return ReadFile(InShell("ZEVlog.txt")); }
  std::string Transcript() const { return ReadFile(dir_ + "/transcript.txt"); }
  bool LogHas(const std::string& text) const { return Log().find(text) != std::string::npos; }
  bool WaitForLog(const std::string& text, int ms = 60000) const {
    return WaitFor([&] { return LogHas(text); }, ms);
  }
  // The shell ends by itself (a failed download or a refused library quits it).
  bool WaitForShellExit(int ms = 60000) {
    const int status = WaitExit(shellPid_, ms);
    // An ended process has been collected and its number may be given to another, so the
    // destructor must not signal it.
    shellPid_ = -1;
    return status >= 0;
  }
  // Needs a running shell. SIGKILL cannot be caught, so the wait after it needs no time limit.
  void StopShell() {
    ::kill(shellPid_, SIGKILL);
    ::waitpid(shellPid_, nullptr, 0);
    shellPid_ = -1;
  }
  double SecondsSinceStart() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  }
  int Requests(const std::string& path) const {
    // The blank after the path keeps a longer path from counting: "GET /zev/zevshel " does not
    // match a request for /zev/zevshel_.
    const std::string transcript = Transcript(), line = "GET " + path + " ";
    int count = 0;
    for (size_t at = transcript.find(line); at != std::string::npos; at = transcript.find(line, at + 1)) ++count;
    return count;
  }
  // Streamed after the checks, so the files are read only when a check has failed.
  std::string Diagnostics() const {
    return "\nlog:\n" + Log() + "\ntranscript:\n" + Transcript() + "\nshell output:\n" +
           ReadFile(dir_ + "/shell.out");
  }
  // The error dialog's row for a file of the shell folder, as the log gives it.
  std::string ErrorRow(const std::string& name, const std::string& error) const {
    // The log gives the full path, not the name used in files.lst.
    return InShell(name) + ": " + error;
  }

  std::string dir_, shell_;
  std::map<std::string, Reply> script_;
  pid_t serverPid_ = -1, shellPid_ = -1;
  std::chrono::steady_clock::time_point started_;
};

// Files the shell runs, loads or trusts, served without being in the manifest.
struct RefusedFile {
  // Becomes part of the test's name, so letters, digits and no blanks.
  const char* label;
  const char* name;       // as files.lst names it
  const char* remote;     // the request path it is fetched under
  const char* installed;  // the copy the shell folder holds before; null: none
  // Applied and checked only when there is an installed copy.
  int mode;
};

// Without this the test framework would print the struct's bytes, pointers included, which differ
// from run to run.
void PrintTo(const RefusedFile& c, std::ostream* out) { *out << c.label; }

class RefusedFiles : public HostileUpdateServerBase, public testing::WithParamInterface<RefusedFile> {};

TEST_P(RefusedFiles, AreNeitherWrittenNorRunAndTheMemberIsTold) {
  const RefusedFile& c = GetParam();
  const std::string hostile = "#!/bin/sh\necho 'the update server runs this on your machine'\n";
  const std::string path = InShell(c.name);
  if (c.installed) {
    WriteFile(path, c.installed);
    fs::permissions(path, static_cast<fs::perms>(c.mode));
  }
  // A valid manifest, which lists other files only.
  const std::vector<shell::ManifestEntry> listed = {shell_test::EntryFor("eula.abc", kAgreement)};
  // The size listed is the true size of the body, so a wrong length cannot be the reason for the
  // refusal; only the lack of a manifest entry is left.
  Publish({std::string(c.name) + " " + std::to_string(hostile.size()) + " 12/24/99 10:00a"}, listed);
  // The request path is the name in lower case under the update base, its last character replaced
  // by an underscore: Data/run.sh is asked for as /zev/data/run.s_.
  script_[c.remote] = Reply{hostile};
  const std::string program = ReadFile(InShell("ZEVshell"));
  Start();
  ASSERT_TRUE(WaitForLog(std::string("Refusing ") + c.name + ":")) << Diagnostics();
  ASSERT_TRUE(WaitForShellExit()) << "the failed install ends the start" << Diagnostics();
  EXPECT_TRUE(LogHas("Download error dialog: Download failed: " + ErrorRow(c.name, "Validation Error 9012")))
      << "the member is told which file" << Diagnostics();
  EXPECT_TRUE(LogHas("Download error dialog: the automation presses 1.")) << Diagnostics();
  EXPECT_TRUE(LogHas("Warning: this build checks updates with the testbed's manifest key"))
      << "a build with the published key says so" << Diagnostics();
  // The fixture allows one round, so a second request would mean that the refused file was tried
  // again.
  EXPECT_EQ(Requests(c.remote), 1) << Transcript();
  // Nothing changed on disk.
  if (c.installed) {
    EXPECT_EQ(ReadFile(path), c.installed);
    EXPECT_EQ(Mode(path), c.mode);
  } else if (std::string(c.name) == "manifest.sig") {
    // This file does exist after the start, fetched from /cfg as the signed manifest, so its
    // contents are compared instead of its absence.
    EXPECT_EQ(ReadFile(path), script_["/cfg/manifest.sig"].body) << "the manifest stays the signed one";
  } else if (std::string(c.name) != "ZEVshell") {
    // ZEVshell is left out because the fixture installed it; its contents are compared for every
    // case below.
    EXPECT_FALSE(fs::exists(path));
  }
  EXPECT_EQ(ReadFile(InShell("ZEVshell")), program) << "the program stays";
  // Subfolders are searched too, since one of the files belongs in Data.
  for (const auto& item : fs::recursive_directory_iterator(shell_))
    EXPECT_EQ(item.path().filename().string().find(".zevinst"), std::string::npos) << item.path();
}

INSTANTIATE_TEST_SUITE_P(
    HostileUpdateServer, RefusedFiles,
    testing::Values(RefusedFile{"Program", "ZEVshell", "/zev/zevshel_", nullptr, 0},
                    RefusedFile{"Updater", "ShellUpdate", "/zev/shellupdat_", nullptr, 0},
                    RefusedFile{"Settings", "ZEVShell.ini", "/zev/zevshell.in_",
                                "[ZEVSettings]\nConfigServerURL=http://127.0.0.1:9/cfg\n", 0644},
                    RefusedFile{"Library", "Zantor.so", "/zev/zantor.s_", "a game library\n", 0644},
                    RefusedFile{"Manifest", "manifest.sig", "/zev/manifest.si_", nullptr, 0},
                    RefusedFile{"RunBit", "Data/run.sh", "/zev/data/run.s_", "#!/bin/sh\n", 0755}),
    [](const testing::TestParamInfo<RefusedFile>& info) { return std::string(info.param.label); });

// A data file whose reply's Content-Length disagrees with its body.
struct LengthCase {
  const char* label;
  const char* length;  // the Content-Length text
  size_t body;         // bytes the server sends
  bool installed;      // the first 20 bytes install as the whole file
};

void PrintTo(const LengthCase& c, std::ostream* out) { *out << c.label; }

class ContentLengths : public HostileUpdateServerBase, public testing::WithParamInterface<LengthCase> {};

TEST_P(ContentLengths, AgainstTheirBodies) {
  const LengthCase& c = GetParam();
  const std::string twenty = "twenty bytes of data";
  // The 20 bytes are followed by 100 of padding and then cut: 20 gives the text alone, 60 gives it
  // with 40 times 'x' behind it.
  const std::string sent = (twenty + std::string(100, 'x')).substr(0, c.body);
  // The manifest is empty, yet one case expects an install: a plain data file needs no entry. The
  // listed size is 20 throughout, so the cases differ only in length text and body.
  Publish({"Data/words.txt " + std::to_string(twenty.size()) + " 12/24/99 10:00a"}, {});
  Reply reply{sent};
  reply.length = c.length;
  script_["/zev/data/words.tx_"] = reply;
  // The uncompressed name gets the same reply, so falling back to it cannot rescue a failing case.
  script_["/zev/data/words.txt"] = reply;
  Start();
  if (c.installed) {
    EXPECT_TRUE(WaitFor([&] { return ReadFile(InShell("Data/words.txt")) == twenty; }, 60000))
        << "bytes past the length are not part of the body" << Diagnostics();
    EXPECT_TRUE(WaitForLog("Dialog 133 is open.")) << "the start goes on to the login" << Diagnostics();
    EXPECT_FALSE(LogHas("Download error dialog")) << Diagnostics();
    // The shell is left waiting at the login, for which these answers hold no line; the destructor
    // stops it.
    return;
  }
  ASSERT_TRUE(WaitForLog("Download error dialog: Download failed: ")) << Diagnostics();
  ASSERT_TRUE(WaitForShellExit()) << Diagnostics();
  EXPECT_TRUE(LogHas("Download Error 5")) << Diagnostics();
  EXPECT_FALSE(fs::exists(InShell("Data/words.txt"))) << "a short body is never a whole file";
  // One round: the compressed name once, then the file is given up.
  EXPECT_EQ(Requests("/zev/data/words.tx_"), 1) << Transcript();
}

// The numbers sit at the edges of integer types. 2147483647 is the largest signed 32-bit value and
// 2147483648 one more. 4294967316 is 2^32 + 20, so a count cut to 32 bits would read 20 and take
// the short body for whole. "20abc" would pass a parser that stops at the first letter.
INSTANTIATE_TEST_SUITE_P(HostileUpdateServer, ContentLengths,
                         testing::Values(LengthCase{"Short1000", "1000", 20, false},
                                         LengthCase{"ShortLargestInt", "2147483647", 20, false},
                                         LengthCase{"OverLargestInt", "2147483648", 20, false},
                                         LengthCase{"WrapsTo20", "4294967316", 20, false},
                                         LengthCase{"NotANumber", "20abc", 20, false},
                                         LengthCase{"BodyLongerThanItsLength", "20", 60, true}),
                         [](const testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.label); });

// Compressed files whose lengths disagree: the header with its data, or
// with files.lst.
struct SzddCase {
  const char* label;
  // What the compressed file claims to expand to; the data itself is the same 40 bytes in each
  // case.
  uint32_t headerLength;
  size_t listedSize;
  const char* error;
};

void PrintTo(const SzddCase& c, std::ostream* out) { *out << c.label; }

class CompressedLengths : public HostileUpdateServerBase, public testing::WithParamInterface<SzddCase> {};

TEST_P(CompressedLengths, AreExpansionErrorsNotInstalls) {
  const SzddCase& c = GetParam();
  const std::string data = "forty bytes of words for the room game.\n";
  Publish({"Data/words.txt " + std::to_string(c.listedSize) + " 12/24/99 10:00a"}, {});
  // Only the compressed name is scripted, and the error expected is that of its expansion.
  script_["/zev/data/words.tx_"] = Reply{LiteralSzdd(data, c.headerLength)};
  Start();
  ASSERT_TRUE(WaitForLog("Download error dialog: Download failed: ")) << Diagnostics();
  ASSERT_TRUE(WaitForShellExit()) << Diagnostics();
  EXPECT_TRUE(LogHas(ErrorRow("Data/words.txt", c.error))) << Diagnostics();
  EXPECT_FALSE(fs::exists(InShell("Data/words.txt"))) << "no shorter file is installed";
  // An entry in dates.ini would make the shell take the file for up to date although it was never
  // installed.
  EXPECT_EQ(ReadFile(InShell("dates.ini")).find("words.txt"), std::string::npos) << "nor recorded as current";
}

// In the first two rows files.lst agrees with the header, 20 with 20 and 60 with 60, so only the
// 40 bytes of data contradict it. In the third the header is right and files.lst says 30, which
// has an error number of its own.
INSTANTIATE_TEST_SUITE_P(HostileUpdateServer, CompressedLengths,
                         testing::Values(SzddCase{"HeaderShorterThanData", 20, 20, "Expansion Error -3"},
                                         SzddCase{"HeaderLongerThanData", 60, 60, "Expansion Error -3"},
                                         SzddCase{"OtherSizeThanFilesLst", 40, 30, "Expansion Error 9013"}),
                         [](const testing::TestParamInfo<SzddCase>& info) { return std::string(info.param.label); });

class HostileUpdateServer : public HostileUpdateServerBase {};

TEST_F(HostileUpdateServer, AStalledDownloadEndsInTheErrorDialogWithinItsTimeOutAndRetries) {
  constexpr int kTimeoutSeconds = 1;
  // The limits go into the settings home before Start, so the shell finds them there when it runs.
  SetLimit("DownloadTimeout", kTimeoutSeconds);
  // Two rounds: each name twice, the compressed one first.
  SetLimit("DownloadAttempts", 2);
  Publish({"Data/words.txt 1000 12/24/99 10:00a"}, {});
  Reply stall{std::string(1000, 'w')};
  // The real length of 1000 is announced, ten bytes come, and the connection then stays silent
  // instead of closing.
  stall.send = 10;
  stall.stall = true;
  script_["/zev/data/words.tx_"] = stall;
  script_["/zev/data/words.txt"] = stall;
  Start();
  // Four silences of the time-out, then the dialog.
  ASSERT_TRUE(WaitForLog("Download error dialog: Download failed: ", 60000)) << Diagnostics();
  // Taken before waiting for the exit, so the shutdown is not counted.
  const double seconds = SecondsSinceStart();
  EXPECT_GE(seconds, 4.0 * kTimeoutSeconds) << "each attempt waited its time-out";
  // Two rounds of two names are four attempts. With a time-out of 1 second that is at least 4
  // seconds, and at most 4 x 2 + 15 = 23.
  EXPECT_LE(seconds, 4.0 * (kTimeoutSeconds + 1) + 15) << "and no longer (start-up included)";
  ASSERT_TRUE(WaitForShellExit()) << "the answered dialog ends the start" << Diagnostics();
  EXPECT_TRUE(LogHas("Download Error 5")) << Diagnostics();
  EXPECT_TRUE(LogHas("Download error dialog: the automation presses 1.")) << Diagnostics();
  EXPECT_EQ(Requests("/zev/data/words.tx_"), 2) << Transcript();
  EXPECT_EQ(Requests("/zev/data/words.txt"), 2) << Transcript();
  EXPECT_FALSE(fs::exists(InShell("Data/words.txt")));
}

TEST_F(HostileUpdateServer, AFailedConfigurationFetchIsLoggedAndToldAndEndsTheStart) {
  Publish({}, {});
  // The other two configuration files are still published, so the failure can only be that of
  // files.lst.
  script_.erase("/cfg/files.lst");
  Start();
  ASSERT_TRUE(WaitForShellExit()) << "the answered message ends the start" << Diagnostics();
  EXPECT_TRUE(LogHas("Fetching files.lst failed: ")) << Diagnostics();
  EXPECT_TRUE(LogHas("Message box \"ZEVshell Error\": Failed to retrieve required file files.lst")) << Diagnostics();
  EXPECT_TRUE(LogHas("answered with 1.")) << Diagnostics();
}

// A manifest fetch that fails: the signed manifest the shell has stays
// (only a 404 removes it), and the library it refuses is its own message.
struct ManifestCase {
  const char* label;
  Reply reply;
  // Whether the manifest of the earlier start is still on disk afterwards; it also decides which
  // refusal the member reads.
  bool kept;
};

void PrintTo(const ManifestCase& c, std::ostream* out) { *out << c.label; }

class FailedManifestFetch : public HostileUpdateServerBase, public testing::WithParamInterface<ManifestCase> {};

TEST_P(FailedManifestFetch, KeepsTheSignedOneAndARefusedLibraryHasItsOwnMessage) {
  const ManifestCase& c = GetParam();
  // The manifest of an earlier start, listing another build of the library.
  const std::string old =
      shell_test::SignedManifest({shell_test::EntryFor("ZEVauth.so", "another build"),
                                  shell_test::EntryFor("eula.abc", kAgreement)});
  // Put in place before the start, so that there is a manifest to keep or to remove.
  WriteFile(InShell("manifest.sig"), old);
  Publish({}, {});
  // Has to follow Publish, which has just filed a good manifest under this path.
  script_["/cfg/manifest.sig"] = c.reply;
  // The login is answered as well, ahead of the usual answers, because this start gets past the
  // updates. The quotes keep the blank in the name.
  Start(std::string("dialog 133 1006=\"Card Shark\" 1010=zevplay press 1\n") + kAnswers);
  ASSERT_TRUE(WaitForLog("Message box \"ZEVshell Error\": ZEVshell cannot use the library ZEVauth.DLL (")) << Diagnostics();
  ASSERT_TRUE(WaitForShellExit()) << "the refused library ends the shell" << Diagnostics();
  // The ending of the message shows which state the shell was in. A kept manifest lists another
  // build of ZEVauth.so, so the installed one differs from it; once the manifest is removed there
  // is nothing to compare with.
  EXPECT_TRUE(LogHas(c.kept ? "differs from the manifest) and will close." : "no signed manifest) and will close."))
      << Diagnostics();
  EXPECT_TRUE(LogHas("answered with 1.")) << Diagnostics();
  EXPECT_FALSE(LogHas("was not recognized")) << "no wrong password" << Diagnostics();
  if (c.kept) {
    EXPECT_EQ(ReadFile(InShell("manifest.sig")), old) << "the failed fetch keeps the signed manifest";
  } else {
    EXPECT_FALSE(fs::exists(InShell("manifest.sig"))) << "the server no longer publishes one";
  }
  EXPECT_GE(Requests("/cfg/manifest.sig"), 1) << Transcript();
}

// Announces 5000 bytes and sends 100, so the reply ends 4900 bytes early.
Reply Cut() {
  Reply r{std::string(100, 'm')};
  r.length = "5000";
  return r;
}
Reply Closed() {
  Reply r{std::string(5000, 'm')};
  // The full length of 5000 is still announced, but not one byte of the body follows.
  r.send = 0;
  return r;
}
Reply BadlySigned() {
  std::string text = shell_test::SignedManifest({shell_test::EntryFor("ZEVauth.so", "what the server wants")});
  // Changes one character whatever it was: '0' becomes '1' and anything else becomes '0'. The
  // length stays the same, so the damage shows only when the contents are checked.
  text[text.size() - 3] = text[text.size() - 3] == '0' ? '1' : '0';
  return Reply{text};
}
Reply Missing() {
  Reply r{"not published"};
  // The one reply that says there is no manifest, and so the one case in which the shell removes
  // its own.
  r.status = 404;
  return r;
}

INSTANTIATE_TEST_SUITE_P(HostileUpdateServer, FailedManifestFetch,
                         testing::Values(ManifestCase{"CutShort", Cut(), true},
                                         ManifestCase{"ClosedBeforeTheBody", Closed(), true},
                                         ManifestCase{"BadlySigned", BadlySigned(), true},
                                         ManifestCase{"NotPublished", Missing(), false}),
                         [](const testing::TestParamInfo<ManifestCase>& info) { return std::string(info.param.label); });

// A signed self-update, published on this start, with the manifest arriving
// after files.lst.
TEST_F(HostileUpdateServer, ASignedSelfUpdateRunsOnlyACheckedUpdaterAlsoOnTheFirstStartAfterItIsPublished) {
  // A script in the program's place: when restarted.txt appears, the new file has been both
  // installed and run.
  const std::string newProgram = "#!/bin/sh\necho \"restarted $1\" > '" + dir_ + "/restarted.txt'\n";
  const std::string updater = ReadFile(Built("ShellUpdate"));
  struct Case {
    const char* label;
    std::string installedUpdater;
    bool handsOver;
  } cases[] = {{"the listed updater", updater, true},
               {"another updater", "#!/bin/sh\ntouch '" + dir_ + "/ran.txt'\n", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each round needs a new folder. The first replaces ZEVshell with the script, and its log
    // would otherwise answer the second round's checks. It also removes the links to the build
    // before anything is written.
    fs::remove_all(shell_);
    fs::create_directories(shell_ + "/Data");
    for (const char* file : {"ZEVshell", "ZEVauth.so"}) Install(Built(file), file);
    WriteFile(shell_ + "/eula.abc", kAgreement);
    WriteFile(InShell("ShellUpdate"), c.installedUpdater);
    // The updater must be executable in both rounds, or the second could pass merely because the
    // file cannot run.
    fs::permissions(InShell("ShellUpdate"), fs::perms::owner_all);
    const std::string program = ReadFile(InShell("ZEVshell"));
    // The manifest always lists the real updater, so the second round's script is the one that
    // differs. The version given here replaces the default, the program's own, and so calls for a
    // self-update.
    Publish({}, {shell_test::EntryFor("ZEVshel_", newProgram), shell_test::EntryFor("ShellUpdate", updater)}, "0.0.0.1");
    // Set after Publish, which makes the entry anew. The delay of 1.5 seconds lets files.lst
    // arrive first, so a decision taken too early would find no manifest.
    script_["/cfg/manifest.sig"].delayMs = 1500;
    script_["/zev/zevshel_"] = Reply{newProgram};
    Start();
    if (c.handsOver) {
      // The file is waited for first, because the new program starts only through the hand-over
      // from the shell.
      ASSERT_TRUE(WaitFor([&] { return fs::exists(dir_ + "/restarted.txt"); }, 60000))
          << "the checked updater put the new program in place and started it" << Diagnostics();
      EXPECT_TRUE(WaitForShellExit()) << "the shell ended for the hand-over";
      EXPECT_EQ(ReadFile(InShell("ZEVshell")), newProgram);
      EXPECT_EQ(Requests("/zev/zevshel_"), 1) << Transcript();
    } else {
      ASSERT_TRUE(WaitForLog("The self-updater ShellUpdate differs from the manifest; it is not started")) << Diagnostics();
      // A refused updater does not end the shell, so it is stopped here before the files are
      // compared and the next folder is made.
      StopShell();
      EXPECT_EQ(ReadFile(InShell("ZEVshell")), program) << "the program stays";
      EXPECT_FALSE(fs::exists(dir_ + "/ran.txt")) << "the unchecked updater never ran";
      // No request at all: the updater is checked before the new program is fetched.
      EXPECT_EQ(Requests("/zev/zevshel_"), 0) << Transcript();
    }
    EXPECT_FALSE(LogHas("The file manifest is missing.")) << "the decision waited for the manifest" << Diagnostics();
    ::kill(serverPid_, SIGTERM);
    WaitExit(serverPid_, 10000);
    // Cleared so that the destructor does not signal a process that has already been collected.
    serverPid_ = -1;
    // Start takes the existence of this file as the sign that the server is ready; an old one
    // would send the next shell to the previous port.
    fs::remove(dir_ + "/port.txt");
    // Requests counts over the whole transcript, and the first round's fetch of zevshel_ would
    // spoil the zero expected in the second.
    fs::remove(dir_ + "/transcript.txt");
    script_.clear();
  }
}

}  // namespace
