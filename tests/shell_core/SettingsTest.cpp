// Registry settings: the root rule, value paths, types, defaults, deletion,
// listing, and the uninstall entry.

#include <gtest/gtest.h>

#include <filesystem>

#include "ShellTestHome.h"
#include "core/SettingsAccess.h"
#include "core/ShellSettings.h"
#include "core/UninstallEntry.h"
#include "plat/path.h"
#include "plat/registry.h"

namespace {

using namespace shell;
using shell_test::ShellTestHome;

// Fixture for the registry settings. Tests write through the settings functions and read back with
// the Raw helpers, or store with PutDword and read through the getters. One side of such a check
// thus goes straight to plat, and a fault that writing and reading share, such as a wrong key or
// root, cannot cancel itself out.
class Settings : public ShellTestHome {
 protected:
  // A value as plat reads it straight from the registry (not through the code under test).
  static bool RawDword(plat::HKEY root, const char* key, const char* name, plat::DWORD& value) {
    // A missing key or value gives false, so callers assert the result before they look at the
    // value. The key is closed whether or not the value was found.
    plat::HKEY handle = nullptr;
    if (plat::regOpenKey(root, key, plat::KEY_READ, &handle) != plat::ERROR_SUCCESS) return false;
    const bool found = plat::regQueryDword(handle, name, &value) == plat::ERROR_SUCCESS;
    plat::regCloseKey(handle);
    return found;
  }
  // Instead of failing, it returns a marker that says what was wrong: no key, no value, another
  // type or no terminator. The caller's comparison then prints the cause.
  static std::string RawString(plat::HKEY root, const char* key, const char* name) {
    plat::HKEY handle = nullptr;
    if (plat::regOpenKey(root, key, plat::KEY_READ, &handle) != plat::ERROR_SUCCESS) return "<no key>";
    char buffer[4096] = {};
    // Going in, the size is the room in the buffer; coming back, it is the number of bytes stored,
    // terminator included. "old" comes back as 4, and the return below drops the last byte.
    plat::DWORD size = sizeof buffer - 1;
    plat::DWORD type = 0;
    const bool found = plat::regQueryValue(handle, name, &type, reinterpret_cast<plat::BYTE*>(buffer), &size) ==
                       plat::ERROR_SUCCESS;
    plat::regCloseKey(handle);
    if (!found) return "<no value>";
    if (type != plat::REG_SZ) return "<type " + std::to_string(type) + ">";
    // Texts are stored with their terminator.
    if (size == 0 || buffer[size - 1] != '\0') return "<unterminated>";
    return std::string(buffer, size - 1);
  }
  // The assertions return from this helper only, not from the test that called it; the caller's
  // own checks then show the missing value.
  static void PutDword(plat::HKEY root, const char* key, const char* name, plat::DWORD value) {
    plat::HKEY handle = nullptr;
    ASSERT_EQ(plat::regCreateKey(root, key, plat::KEY_ALL_ACCESS, &handle, nullptr), plat::ERROR_SUCCESS);
    ASSERT_EQ(plat::regSetValue(handle, name, plat::REG_DWORD, reinterpret_cast<const plat::BYTE*>(&value), 4),
              plat::ERROR_SUCCESS);
    plat::regCloseKey(handle);
  }
};

// The settings functions work below this key unless they are given another base key.
constexpr const char* kShellKey = "Software\\ZEV\\ZEVshell";

TEST_F(Settings, WithoutAnyKeyEveryValueHasItsDefault) {
  EXPECT_EQ(GetAdCacheSize(), 5120);
  EXPECT_EQ(GetAdCacheDays(), 14);
  EXPECT_EQ(GetDownloadAttempts(), 5);
  EXPECT_EQ(GetDownloadTimeout(), 30);
  EXPECT_EQ(GetSimulDownloads(), 3);
  EXPECT_EQ(GetAuthAttempts(), 3);
  EXPECT_EQ(GetAuthTimeout(), 40);
  EXPECT_FALSE(GetRememberPass());
  EXPECT_TRUE(GetLogErrors());
  // Reading wrote nothing back.
  EXPECT_FALSE(std::filesystem::exists(home_ / "home/registry/machine.reg"));
  // A getter must not create the key it looks for, so neither root may have a registry file after
  // reads alone.
  EXPECT_FALSE(std::filesystem::exists(home_ / "home/registry/user.reg"));
}

TEST_F(Settings, EachValueIsReadFromItsOwnRoot) {
  struct Case {
    plat::HKEY root;
    const char* name;
    plat::DWORD stored;
    int32_t (*getter)();
  };
  // Each stored number differs from that setting's default, so a getter that ignored the registry
  // would fail. For example AdCacheSize stores 100 against a default of 5120.
  const Case cases[] = {
      {plat::HKEY_LOCAL_MACHINE, "AdCacheSize", 100, GetAdCacheSize},
      {plat::HKEY_LOCAL_MACHINE, "AdCacheDays", 2, GetAdCacheDays},
      {plat::HKEY_LOCAL_MACHINE, "DownloadAttempts", 9, GetDownloadAttempts},
      {plat::HKEY_LOCAL_MACHINE, "DownloadTimeout", 61, GetDownloadTimeout},
      {plat::HKEY_LOCAL_MACHINE, "SimulDownloads", 1, GetSimulDownloads},
      {plat::HKEY_LOCAL_MACHINE, "AuthAttempts", 7, GetAuthAttempts},
      {plat::HKEY_LOCAL_MACHINE, "AuthTimeout", 12, GetAuthTimeout},
  };
  for (const Case& c : cases) {
    // The same name under the other root is not the setting.
    PutDword(plat::HKEY_CURRENT_USER, kShellKey, c.name, c.stored + 1000);
    // Only the wrong root holds a value at this point: 1100 for AdCacheSize must not show up. It
    // stays there while the right root is set, so the next check also proves which root is read
    // when both have the name.
    EXPECT_NE(c.getter(), static_cast<int32_t>(c.stored + 1000)) << c.name;
    PutDword(c.root, kShellKey, c.name, c.stored);
    EXPECT_EQ(c.getter(), static_cast<int32_t>(c.stored)) << c.name;
  }
  // LogErrors belongs to the user: a zero under the machine root leaves the default on, and only
  // the user's zero turns it off.
  PutDword(plat::HKEY_LOCAL_MACHINE, kShellKey, "LogErrors", 0);
  EXPECT_TRUE(GetLogErrors());
  PutDword(plat::HKEY_CURRENT_USER, kShellKey, "LogErrors", 0);
  EXPECT_FALSE(GetLogErrors());
  PutDword(plat::HKEY_CURRENT_USER, kShellKey, "RememberPass", 7);
  // Any stored number but zero should count as on; 7 stands for one that the setter itself would
  // not write.
  EXPECT_TRUE(GetRememberPass());
}

TEST_F(Settings, RememberPassIsWrittenBackAsZeroOrOne) {
  ASSERT_TRUE(SetRememberPass(true));
  // Starts at a number that is neither 0 nor 1, so a value left unset cannot pass for a stored
  // one.
  plat::DWORD stored = 99;
  ASSERT_TRUE(RawDword(plat::HKEY_CURRENT_USER, kShellKey, "RememberPass", stored));
  EXPECT_EQ(stored, 1u);
  EXPECT_TRUE(GetRememberPass());
  ASSERT_TRUE(SetRememberPass(false));
  ASSERT_TRUE(RawDword(plat::HKEY_CURRENT_USER, kShellKey, "RememberPass", stored));
  EXPECT_EQ(stored, 0u);
  EXPECT_FALSE(GetRememberPass());
}

TEST_F(Settings, RootRuleAndValuePaths) {
  EXPECT_EQ(SettingsRoot(0), plat::HKEY_LOCAL_MACHINE);
  EXPECT_EQ(SettingsRoot(1), plat::HKEY_CURRENT_USER);
  // Zero alone selects the machine root; a negative number counts as the user's just like 1.
  EXPECT_EQ(SettingsRoot(-5), plat::HKEY_CURRENT_USER);

  struct Case {
    const char* path;
    const char* subKey;
    const char* value;
  };
  // The split is at the last backslash. Without one the whole text is the value name and the
  // sub-key is empty; with one at the very end the value name is empty and everything before it is
  // the sub-key.
  const Case cases[] = {
      {"LogErrors", "", "LogErrors"},
      {"Players\\Bob\\Sesame", "Players\\Bob", "Sesame"},
      {"Players\\Bob\\", "Players\\Bob", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    const ValuePath split = SplitValuePath(c.path);
    EXPECT_EQ(split.subKey, c.subKey) << c.path;
    EXPECT_EQ(split.valueName, c.value) << c.path;
  }

  ASSERT_TRUE(SettingsWriteDword(kUserRoot, "Players\\Bob\\LastLIHigh", 42));
  plat::DWORD stored = 0;
  // Read back by its full key, which shows that the path's sub-key is put below the default base
  // key.
  ASSERT_TRUE(RawDword(plat::HKEY_CURRENT_USER, "Software\\ZEV\\ZEVshell\\Players\\Bob", "LastLIHigh", stored));
  EXPECT_EQ(stored, 42u);
  // Another base key.
  ASSERT_TRUE(SettingsWriteString(kUserRoot, "Players\\Ann\\Password", "old", "Software\\Tamber\\TamberNW"));
  EXPECT_EQ(RawString(plat::HKEY_CURRENT_USER, "Software\\Tamber\\TamberNW\\Players\\Ann", "Password"), "old");
  // The last argument replaces the default base key, for reading as for writing.
  EXPECT_EQ(SettingsReadString(kUserRoot, "Players\\Ann\\Password", "none", "Software\\Tamber\\TamberNW"), "old");
}

TEST_F(Settings, ReadsFallBackToTheirDefaultsOnAnotherType) {
  ASSERT_TRUE(SettingsWriteString(kUserRoot, "Text", "hello"));
  // The zero in the middle makes sure that the length comes from the stored size and not from a
  // terminator.
  ASSERT_TRUE(SettingsWriteBinary(kUserRoot, "Bytes", {1, 2, 3, 0, 5}));
  ASSERT_TRUE(SettingsWriteDword(kUserRoot, "Number", 0x01020304));

  // Strings and binary values are strict about the type: a value stored as something else reads
  // like a missing one, as the default or as an empty vector.
  EXPECT_EQ(SettingsReadString(kUserRoot, "Text", "d"), "hello");
  EXPECT_EQ(SettingsReadString(kUserRoot, "Bytes", "d"), "d");
  EXPECT_EQ(SettingsReadString(kUserRoot, "Number", "d"), "d");
  EXPECT_EQ(SettingsReadString(kUserRoot, "Missing", "d"), "d");

  EXPECT_EQ(SettingsReadBinary(kUserRoot, "Bytes"), (std::vector<uint8_t>{1, 2, 3, 0, 5}));
  EXPECT_TRUE(SettingsReadBinary(kUserRoot, "Text").empty());
  EXPECT_TRUE(SettingsReadBinary(kUserRoot, "Missing").empty());

  // A number is the stored four bytes whatever their type.
  EXPECT_EQ(SettingsReadDword(kUserRoot, "Number", 7), 0x01020304u);
  ASSERT_TRUE(SettingsWriteBinary(kUserRoot, "FourBytes", {0x78, 0x56, 0x34, 0x12}));
  // The lowest byte is stored first, so 78 56 34 12 reads as 0x12345678.
  EXPECT_EQ(SettingsReadDword(kUserRoot, "FourBytes", 7), 0x12345678u);
  EXPECT_EQ(SettingsReadDword(kUserRoot, "Text", 7), 7u);  // six bytes do not fit four
  EXPECT_EQ(SettingsReadDword(kUserRoot, "Missing", 7), 7u);
}

TEST_F(Settings, DeleteRemovesASubKeyWithAllBelowItOrElseAValue) {
  // Bob gets both a value and a sub-key, so that deleting the value can be told apart from
  // deleting the whole key.
  ASSERT_TRUE(SettingsWriteBinary(kUserRoot, "Players\\Bob\\Sesame", {1}));
  ASSERT_TRUE(SettingsWriteDword(kUserRoot, "Players\\Bob\\Deeper\\X", 1));
  ASSERT_TRUE(SettingsWriteDword(kUserRoot, "Players\\Ann\\LastLIHigh", 1));

  // "Players\Bob\Sesame": Sesame is a value, so only the value goes.
  EXPECT_TRUE(SettingsDeleteKey(kUserRoot, "Players\\Bob\\Sesame"));
  EXPECT_TRUE(SettingsReadBinary(kUserRoot, "Players\\Bob\\Sesame").empty());
  // The sub-key beside the deleted value must survive the first call.
  EXPECT_EQ(SettingsReadDword(kUserRoot, "Players\\Bob\\Deeper\\X", 0), 1u);

  // "Players\Bob": Bob is a sub-key, deleted with everything below it.
  EXPECT_TRUE(SettingsDeleteKey(kUserRoot, "Players\\Bob"));
  std::vector<std::string> names;
  EXPECT_EQ(SettingsListKeys(kUserRoot, "Players", names), 1u);
  EXPECT_EQ(names, std::vector<std::string>{"Ann"});
  // Neither a sub-key nor a value has this name, so there is nothing to delete and the call
  // reports false.
  EXPECT_FALSE(SettingsDeleteKey(kUserRoot, "Players\\Nobody"));
}

TEST_F(Settings, ListKeysAppendsAndCountsOnlyWhatItAdded) {
  // The trailing backslash leaves the value name empty, so the member's name becomes the last part
  // of the sub-key. The names are created out of order to show that the listing sorts them.
  for (const char* member : {"Zed", "amy", "Bob"}) ASSERT_TRUE(SettingsCreateKey(kUserRoot, std::string("Players\\") + member + "\\"));
  std::vector<std::string> names{"already there"};
  EXPECT_EQ(SettingsListKeys(kUserRoot, "Players", names), 3u);
  // The earlier entry stays in front and is not counted in the 3. Order ignores case: by plain
  // byte values "amy" would come after "Zed".
  EXPECT_EQ(names, (std::vector<std::string>{"already there", "amy", "Bob", "Zed"}));
  // A missing key adds nothing and leaves the vector as it was.
  EXPECT_EQ(SettingsListKeys(kUserRoot, "NoSuchKey", names), 0u);
  EXPECT_EQ(names.size(), 4u);
}

TEST_F(Settings, UninstallEntryNamesTheWholeProgramPath) {
  ASSERT_TRUE(WriteUninstallEntry());
  const char* key = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ZEVshell";
  EXPECT_EQ(RawString(plat::HKEY_LOCAL_MACHINE, key, "DisplayName"), "ZEVshell");
  // The command is the uninstaller's path, one space and the program's full path, with no quotes
  // around either.
  const std::string expected = shellFolder() + "/ZEVun.exe " + plat::programPath();
  EXPECT_EQ(RawString(plat::HKEY_LOCAL_MACHINE, key, "UninstallString"), expected);
  EXPECT_EQ(expected.back(), plat::programPath().back());
}

TEST_F(Settings, AFailedUninstallEntryIsLoggedAndTheStartGoesOn) {
  // A settings folder whose "registry" is a file: nothing can be written.
  home_.write("home/registry", "not a folder");
  auto log = std::make_shared<ShellLog>();
  ASSERT_TRUE(log->Open());  // LogErrors reads as its default, on
  // Installed before the two calls below, so that what they report goes to this log.
  InstallShellLog(log);

  EXPECT_FALSE(WriteUninstallEntry());
  WriteUninstallEntryAtStart();  // returns: the start goes on
  // The test's own reference and the installed one are both given up before the file is read.
  log.reset();
  InstallShellLog(nullptr);
  const std::string text = testing_support::readFile(inShell("ZEVlog.txt"));
  // Two failed attempts leave a single line, and it ends in a carriage return and a line feed.
  EXPECT_EQ(text, "ZEVplay: The uninstall entry could not be written; the shell starts without it.\r\n");
}

}  // namespace
