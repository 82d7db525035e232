/*
 * Checks that strings, raw data and version records can be read back from loaded modules, from the
 * running program and from files that are not loaded. Most tests hold a module through
 * LoadedModule, which frees it at the end of the scope, and compare what the lookups return with
 * literals or with the data files read by fileBytes. The version tests send the record of a loaded
 * module, of the same file by path and of a renamed copy through one shared check,
 * expectTestModuleRecord. Several tests work on copies in a TempFolder, so the built module itself
 * is never changed.
 */
#include "plat/resource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "module_test_support.h"
#include "plat/version.h"

namespace {

using namespace module_test;

// A file that can't be opened gives an empty string and no error, so a caller that needs the
// contents has to check for that.
std::string fileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(PlatResources, LoadStringCopiesCutsAndTerminates) {
  LoadedModule module("plat_test_module.dll");
  ASSERT_NE(module.get(), nullptr);
  struct Case {
    plat::UINT id;
    // The size given to loadString counts the terminator: with size 4, "Zantor" is cut to "Zan"
    // and its terminator.
    int size;
    const char* text;
  };
  const Case cases[] = {
      {7, 64, "Zantor"},
      {7, 7, "Zantor"},   // exactly fits with its terminator
      {7, 4, "Zan"},      // cut to size - 1
      {7, 1, ""},
      {13, 64, "Error %d\ttab \"quoted\" \x93" "curly\x94"},
      {200, 64, ""},      // present and empty
      {8, 64, ""},        // missing
  };
  for (const Case& c : cases) {
    // Larger than the largest size in the table, 64, so buffer[c.size] below is still inside the
    // array. The fill of 'x' makes a write past the size given visible.
    char buffer[80];
    std::memset(buffer, 'x', sizeof buffer);
    const int length = plat::loadString(module.get(), c.id, buffer, c.size);
    EXPECT_STREQ(buffer, c.text) << "id " << c.id << " size " << c.size;
    // The length returned is what was copied, without the terminator: 3 for id 7 with size 4, not
    // the 6 of the full string.
    EXPECT_EQ(length, static_cast<int>(std::strlen(c.text))) << "id " << c.id << " size " << c.size;
    EXPECT_EQ(buffer[c.size], 'x') << "wrote past the buffer";
  }
  // With size 0 there is no room even for a terminator, so nothing may be written.
  char untouched = 'x';
  EXPECT_EQ(plat::loadString(module.get(), 7, &untouched, 0), 0);
  EXPECT_EQ(untouched, 'x');
  EXPECT_EQ(plat::loadString(module.get(), 7, nullptr, 10), 0);
  // This overload takes no buffer and returns the whole string. The literal is split after \x93
  // because a hex escape takes in each hex digit that follows, and the c of "curly" is one.
  EXPECT_EQ(plat::loadString(module.get(), 13), "Error %d\ttab \"quoted\" \x93" "curly\x94");
}

TEST(PlatResources, ANamedModuleOrElseTheProgram) {
  char buffer[64];
  {
    // The inner block sets the module's lifetime: its destructor frees the module at the closing
    // brace, so the cases after it ask for the same name when it is no longer loaded.
    LoadedModule module("plat_test_module.dll");
    ASSERT_NE(module.get(), nullptr);
    // String 1 exists in both the module and the program with different texts, so the text shows
    // which of them answered. The name is in other case than the one it was loaded by.
    plat::loadString("PLAT_TEST_MODULE.DLL", 1, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "module text");
  }
  struct Case {
    const char* moduleName;
    const char* expected;
  };
  // Not loaded (any more), unknown, or empty: the program answers.
  for (const Case& c : {Case{"plat_test_module.dll", "program text"}, Case{"nowhere.dll", "program text"},
                        Case{"", "program text"}}) {
    plat::loadString(c.moduleName, 1, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, c.expected) << c.moduleName;
  }
  // String 2 is in the program alone. A null module and an empty module name both lead there.
  EXPECT_EQ(plat::loadString(nullptr, 2), "only in the program");
  EXPECT_EQ(plat::findResource("", plat::RT_STRING, 2).text(), "only in the program");
}

TEST(PlatResources, RawDataByTypeAndId) {
  LoadedModule module("plat_test_module.dll");
  ASSERT_NE(module.get(), nullptr);
  const std::string vkey = fileBytes(std::string(PLAT_TEST_DATA) + "/vkey.bin");
  // An empty expectation means "missing" in the table below, so an unreadable data file would turn
  // the VKEY cases into the opposite check.
  ASSERT_FALSE(vkey.empty());
  struct Case {
    const char* type;
    plat::UINT id;
    std::string expected;  // empty: missing
  };
  const Case cases[] = {
      {"VKEY", 101, vkey},
      {"vkey", 101, vkey},  // type names ignore case
      {plat::RT_DIALOG, 102, fileBytes(std::string(PLAT_TEST_DATA) + "/about.dlg")},
      {plat::RT_RCDATA, 5, "inline"},
      {"VKEY", 102, ""},
      {"KEYV", 101, ""},
      {plat::RT_STRING, 7, "Zantor"},
  };
  for (const Case& c : cases) {
    plat::ResourceView view = plat::findResource(module.get(), c.type, c.id);
    // Presence and contents are checked apart, since a missing resource also gives an empty text.
    EXPECT_EQ(static_cast<bool>(view), !c.expected.empty()) << c.type << " " << c.id;
    EXPECT_EQ(view.text(), c.expected) << c.type << " " << c.id;
  }
  EXPECT_TRUE(plat::moduleHasResources(module.get()));
}

TEST(PlatResources, ComeFromTheFileThatWasLoadedEvenWhenItIsReplacedLater) {
  TempFolder folder;
  const std::string path = folder.path() + "/Replaced.so";
  // Works on a copy, as the file is replaced below while it is loaded.
  fs::copy_file(testModulePath(), path);
  LoadedModule module(path);
  ASSERT_NE(module.get(), nullptr);
  // An update puts a new file in place (rename, as installers do).
  const std::string replacement = folder.path() + "/new.tmp";
  std::ofstream(replacement) << "not a module any more\n";
  // rename points the path at a new file and leaves the old one intact for whoever has it open or
  // mapped. Writing into the existing file would change the loaded module itself.
  fs::rename(replacement, path);

  // The handle still answers from the file that was loaded, while a read by path meets the new
  // text file and fails.
  EXPECT_EQ(plat::loadString(module.get(), 7), "Zantor");
  EXPECT_TRUE(plat::moduleVersionInfo(module.get()).has_value());
  EXPECT_EQ(plat::readVersionInfo(path).status, plat::VersionStatus::FileUnreadable);
}

TEST(PlatResources, AModuleWithoutTheSectionHasNone) {
  LoadedModule bare("plat_bare_module.dll");
  ASSERT_NE(bare.get(), nullptr);
  EXPECT_FALSE(plat::moduleHasResources(bare.get()));
  // Starts as "x" so that the empty string below proves loadString terminates the buffer even when
  // the module has no resources.
  char buffer[8] = "x";
  EXPECT_EQ(plat::loadString(bare.get(), 1, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_FALSE(plat::findResource(bare.get(), "VKEY", 101));
}

// The record built into the test module, shared by the lookups by handle and by path. It returns
// void because the ASSERT inside needs that; a failed ASSERT leaves this function only, not the
// test that called it.
void expectTestModuleRecord(const plat::VersionInfo& info) {
  EXPECT_EQ(info.fileMajor(), 1);
  EXPECT_EQ(info.fileMinor(), 2);
  EXPECT_EQ(info.fileBuild(), 3);
  EXPECT_EQ(info.fileRevision(), 4);
  EXPECT_EQ(info.fileVersionMS, 0x00010002u);
  EXPECT_EQ(info.fileVersionLS, 0x00030004u);
  EXPECT_EQ(info.productVersionMS, 0x00050006u);
  EXPECT_EQ(info.productVersionLS, 0x00070008u);
  // Stops here when the list is empty, since the next line reads its first element.
  ASSERT_EQ(info.translations.size(), 1u);
  EXPECT_EQ(info.translations[0], (std::pair<plat::WORD, plat::WORD>(0x0409, 0x04B0)));
  EXPECT_EQ(info.value("ProductName"), "Zantor");
  EXPECT_EQ(info.value("filedescription"), "Test module");
  EXPECT_EQ(info.value("Comments"), "");               // present and empty
  EXPECT_EQ(info.value("SpecialBuild"), std::nullopt);  // not in the record
  // The middle part of the path is the translation pair above written as eight hex digits, 0409
  // and 04b0, in either case. Another language, 0407, finds nothing even though the name exists.
  EXPECT_EQ(info.queryValue("\\StringFileInfo\\040904b0\\ProductName"), "Zantor");
  EXPECT_EQ(info.queryValue("\\StringFileInfo\\040904B0\\ProductName"), "Zantor");
  EXPECT_EQ(info.queryValue("\\StringFileInfo\\040704b0\\ProductName"), std::nullopt);
  EXPECT_EQ(info.queryValue("\\StringFileInfo\\040904b0\\SpecialBuild"), std::nullopt);
  // The translation list is not text, so queryValue gives no value for it; it is read from
  // info.translations.
  EXPECT_EQ(info.queryValue("\\VarFileInfo\\Translation"), std::nullopt);
}

TEST(PlatVersion, RecordOfALoadedModuleAndOfTheSameFileByPath) {
  LoadedModule module("plat_test_module.dll");
  ASSERT_NE(module.get(), nullptr);
  auto loaded = plat::moduleVersionInfo(module.get());
  ASSERT_TRUE(loaded.has_value());
  expectTestModuleRecord(*loaded);

  // Takes the path from the loaded module, so both reads concern the same file.
  plat::VersionReadResult byPath = plat::readVersionInfo(plat::moduleFileName(module.get()));
  ASSERT_EQ(byPath.status, plat::VersionStatus::Found);
  expectTestModuleRecord(byPath.info);
}

TEST(PlatVersion, RecordOfAFileThatIsNotLoaded) {
  TempFolder folder;
  const std::string copy = folder.path() + "/Copied.so";
  fs::copy_file(testModulePath(), copy);
  // Named the system's way: backslashes, other case, ".DLL".
  std::string systemName = folder.path() + "\\copied.DLL";
  plat::VersionReadResult result = plat::readVersionInfo(systemName);
  ASSERT_EQ(result.status, plat::VersionStatus::Found);
  expectTestModuleRecord(result.info);
  // Reading the record must not leave the copy loaded as a module.
  EXPECT_EQ(plat::moduleHandle(copy), nullptr);

  // A bare name not in the current folder is looked for beside the program.
  EXPECT_EQ(plat::readVersionInfo("PLAT_TEST_MODULE.DLL").status, plat::VersionStatus::Found);
}

// NoRecord means that the file was read as a module but holds no version record. A missing file, a
// text file and a folder all count as FileUnreadable.
TEST(PlatVersion, NoRecordAndUnreadableFilesAreToldApart) {
  TempFolder folder;
  const std::string text = folder.path() + "/notes.txt";
  std::ofstream(text) << "not a module\n";
  struct Case {
    std::string path;
    plat::VersionStatus expected;
  };
  const Case cases[] = {
      {binFolder() + "/libzevplat.so", plat::VersionStatus::NoRecord},      // no section at all
      {binFolder() + "/plat_modules_tests", plat::VersionStatus::NoRecord},  // resources, no record
      {binFolder() + "/plat_modules_tests.exe", plat::VersionStatus::NoRecord},
      {folder.path() + "/missing.dll", plat::VersionStatus::FileUnreadable},
      {text, plat::VersionStatus::FileUnreadable},
      {folder.path(), plat::VersionStatus::FileUnreadable},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::readVersionInfo(c.path).status, c.expected) << c.path;
  // A null handle gives no record.
  EXPECT_EQ(plat::moduleVersionInfo(nullptr), std::nullopt);
}

}  // namespace
