/*
 * Checks the on-disk side of the registry: what another process sees, how a file is replaced, and
 * what happens to a damaged one. The process tests fork children that open their own handles, so
 * parent and child can only meet through the stored files. Children report back through their exit
 * code, because a failed expectation in a fork would not reach the parent's test result. The
 * format tests at the end call serializeRegistry and parseRegistry directly and need no settings
 * folder.
 */
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>

#include "plat/trace.h"
#include "registry_fixture.h"
#include "settings/registry_tree.h"

namespace {

using namespace plat;

// Runs body in a forked child and returns its exit code (body's result).
int inChildProcess(const std::function<int()>& body) {
  const pid_t pid = fork();
  // _exit ends the child at once; returning would let it run the rest of the test and the
  // fixture's destructor a second time.
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal gives 100 plus the signal number, so SIGABRT (6) becomes 106.
  // Results of body should stay below 100 to remain distinct.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST_F(RegistryTest, ValuesPersistIntoAnotherProcess) {
  HKEY key = createUserKey("Software\\ZEV\\ZEVshell\\Players\\Ann");
  setDword(key, "LastLIHigh", 0xCAFE);
  const int seen = inChildProcess([] {
    HKEY child = nullptr;
    // The path is spelled in lower case on purpose: ignoring case must also hold in the other
    // process.
    if (regOpenKey(HKEY_CURRENT_USER, "software\\zev\\zevshell\\players\\ann", KEY_READ, &child) != ERROR_SUCCESS) {
      return 1;
    }
    DWORD value = 0;
    if (regQueryDword(child, "LastLIHigh", &value) != ERROR_SUCCESS || value != 0xCAFE) return 2;
    // The key was opened with KEY_READ, so the write has to be refused. Codes 1, 2 and 3 tell
    // which step failed.
    return regSetValue(child, "Child", REG_DWORD, reinterpret_cast<const BYTE*>("\2\0\0\0"), 4) == ERROR_ACCESS_DENIED
               ? 0
               : 3;
  });
  EXPECT_EQ(seen, 0);
  // And back: a value written by another process is seen here.
  const int wrote = inChildProcess([] {
    HKEY child = nullptr;
    if (regCreateKey(HKEY_CURRENT_USER, "Software\\ZEV\\ZEVshell\\Players\\Ann", KEY_ALL_ACCESS, &child, nullptr) !=
        ERROR_SUCCESS) {
      return 1;
    }
    const DWORD value = 0xBEEF;
    return regSetValue(child, "LastLILow", REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4) == ERROR_SUCCESS ? 0
                                                                                                              : 2;
  });
  EXPECT_EQ(wrote, 0);
  DWORD value = 0;
  // The handle was opened before the child wrote. The fork changed only its own copy of memory, so
  // the value can reach this handle only through the file.
  EXPECT_EQ(regQueryDword(key, "LastLILow", &value), ERROR_SUCCESS);
  EXPECT_EQ(value, 0xBEEFu);
}

// Both writers change the same key at once. If one saved a tree it had read before the other's
// change, some of the 80 values, w0-0 to w1-39, would be missing.
TEST_F(RegistryTest, TwoProcessesWritingTogetherLoseNothing) {
  createUserKey("Software\\ZEV\\ZEVshell\\Shared");
  constexpr int kWriters = 2;
  constexpr int kValues = 40;
  std::vector<pid_t> children;
  for (int writer = 0; writer < kWriters; ++writer) {
    const pid_t pid = fork();
    if (pid == 0) {
      HKEY key = nullptr;
      if (regOpenKey(HKEY_CURRENT_USER, "Software\\ZEV\\ZEVshell\\Shared", KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
        _exit(1);
      }
      for (int i = 0; i < kValues; ++i) {
        const std::string name = "w" + std::to_string(writer) + "-" + std::to_string(i);
        const DWORD value = static_cast<DWORD>(i);
        if (regSetValue(key, name.c_str(), REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4) != ERROR_SUCCESS) {
          _exit(2);
        }
      }
      _exit(0);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  HKEY key = createUserKey("Software\\ZEV\\ZEVshell\\Shared");
  for (int writer = 0; writer < kWriters; ++writer) {
    for (int i = 0; i < kValues; ++i) {
      const std::string name = "w" + std::to_string(writer) + "-" + std::to_string(i);
      // No writer stores 999, so a read that leaves the variable alone cannot pass for a stored
      // value.
      DWORD value = 999;
      EXPECT_EQ(regQueryDword(key, name.c_str(), &value), ERROR_SUCCESS) << name;
      EXPECT_EQ(value, static_cast<DWORD>(i)) << name;
    }
  }
}

TEST_F(RegistryTest, FilesAreReplacedWholeNeverRewrittenInPlace) {
  HKEY key = createUserKey("Software\\ZEV\\ZEVshell");
  setString(key, "Before", "old");
  const std::string before = testing_support::readFile(userFile());
  // An open descriptor keeps the old file's contents reachable after another file takes its name.
  const int oldFd = open(userFile().c_str(), O_RDONLY);
  ASSERT_GE(oldFd, 0);
  setString(key, "After", "new");
  // The 100 spare bytes let a file that grew in place show up: pread would then return more than
  // before holds.
  std::string seen(before.size() + 100, '\0');
  const ssize_t n = pread(oldFd, seen.data(), seen.size(), 0);
  close(oldFd);
  ASSERT_GE(n, 0);
  EXPECT_EQ(seen.substr(0, static_cast<size_t>(n)), before) << "a reader of the old file sees it whole";
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(home_ / "registry")) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified, so the names are sorted before the comparison.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".lock", "user.reg"})) << "no temporary file stays behind";
}

TEST_F(RegistryTest, DamagedFilesReadAsEmptyAndAreKeptAside) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Each entry breaks one rule of the text format, such as three hex digits where bytes need
  // pairs, or a type that does not fit 32 bits. The first literal is split because \x7f would
  // otherwise take the E as a further hex digit.
  const Case cases[] = {
      {"garbage", "\x7f" "ELF garbage\n\x01\x02"},
      {"empty", ""},
      {"wrong header", "ZEVREG 9\nK :Software\n"},
      {"bad hex", "ZEVREG 1\nK :Software\nV 4 :x 0G000000\n"},
      {"odd hex", "ZEVREG 1\nK :Software\nV 4 :x 000\n"},
      {"bad escape", "ZEVREG 1\nK :Soft%Gware\n"},
      {"cut escape", "ZEVREG 1\nK :Soft%4\n"},
      {"empty key part", "ZEVREG 1\nK :Software\\\\ZEV\n"},
      {"missing colon", "ZEVREG 1\nK Software\n"},
      {"type too large", "ZEVREG 1\nK :Software\nV 99999999999 :x 00\n"},
      {"unknown record", "ZEVREG 1\nX :Software\n"},
  };
  for (const Case& c : cases) {
    std::filesystem::create_directories(home_ / "registry");
    // Removing the earlier copy makes sure that the one found below comes from this case.
    std::filesystem::remove(home_ / "registry/user.reg.bad");
    std::ofstream(userFile(), std::ios::binary | std::ios::trunc) << c.bytes;
    std::vector<std::string> traced;
    std::mutex lock;
    const TraceSink previous = setTraceSink([&](std::string_view line) {
      std::lock_guard guard(lock);
      traced.emplace_back(line);
    });
    HKEY key = nullptr;
    EXPECT_EQ(regOpenKey(HKEY_CURRENT_USER, "Software", KEY_READ, &key), ERROR_FILE_NOT_FOUND) << c.name;
    // The sink refers to locals of this loop turn, so the previous one is put back before they go
    // out of scope.
    setTraceSink(previous);
    EXPECT_EQ(traced.size(), 1u) << c.name << ": one trace line says so";

    // The first write after the damage is what must leave both files: the old bytes under .bad and
    // a readable user.reg.
    HKEY created = createUserKey("Software\\ZEV");
    setDword(created, "Fresh", 1);
    EXPECT_EQ(testing_support::readFile(userFile() + ".bad"), c.bytes) << c.name << ": the damaged file is kept";
    EXPECT_TRUE(parseRegistry(testing_support::readFile(userFile()))) << c.name << ": a sound file replaces it";
    ASSERT_EQ(regDeleteTree(HKEY_CURRENT_USER, "Software"), ERROR_SUCCESS);
  }
}

TEST(RegistryFormat, OddNamesAndDataSurviveARoundTrip) {
  RegistryNode root;
  // The percent sign also starts an escape in the file, so a literal %41 must not come back as the
  // letter A.
  RegistryNode& key = root.childOrCreate("Key with blanks %41 and \xE9");
  // The length is given because a string built from a plain literal would stop at the first zero
  // byte.
  key.childOrCreate(":colon:").values.push_back({"", REG_SZ, std::string("\0", 1)});
  key.values.push_back({"value name\twith tab", REG_BINARY, std::string("\x00\xFF\n\r", 4)});
  key.values.push_back({"%", 4, "1234"});
  root.values.push_back({"at the root", 1, "x"});
  const std::string text = serializeRegistry(root);
  std::string problem;
  const auto parsed = parseRegistry(text, &problem);
  ASSERT_TRUE(parsed) << problem;
  // Writing the parsed tree again must give the same text, which covers order, types and data in
  // one comparison.
  EXPECT_EQ(serializeRegistry(*parsed), text);
  const RegistryNode* again = parsed->child("KEY WITH BLANKS %41 AND \xE9");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->name, "Key with blanks %41 and \xE9");
  ASSERT_NE(again->value("VALUE NAME\tWITH TAB"), nullptr);
  EXPECT_EQ(again->value("value name\twith tab")->data, std::string("\x00\xFF\n\r", 4));
  ASSERT_NE(again->child(":COLON:"), nullptr);
  EXPECT_EQ(again->child(":colon:")->values.at(0).data, std::string("\0", 1));
  ASSERT_NE(parsed->value("at the root"), nullptr);
}

TEST(RegistryFormat, DepthIsBounded) {
  std::string path = "a";
  // This makes a path of 601 parts, which the parser must refuse, as it must a single name of 256
  // characters below.
  for (int i = 0; i < 600; ++i) path += "\\a";
  EXPECT_FALSE(parseRegistry("ZEVREG 1\nK :" + path + "\n"));
  EXPECT_FALSE(parseRegistry("ZEVREG 1\nK :" + std::string(256, 'k') + "\n"));
}

}  // namespace
