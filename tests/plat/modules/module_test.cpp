/*
 * Checks how modules are loaded, looked up and released, mostly on one test module that is opened
 * under many spellings of its name. Loads are counted: a repeated load gives the same handle, and
 * the module goes with its last free. Functions are found through an export table, by exact name
 * or by ordinal, and the program itself answers as the null module with a table of its own. The
 * remaining cases cover a module without a table and one whose entry procedure refuses the load.
 */
#include "plat/module.h"

#include <gtest/gtest.h>

#include <vector>

#include "module_test_support.h"
#include "plat/thread.h"

namespace {

// Serves twice: as the program's one export, and as an address known to lie in the program's own
// code.
int programFunction() { return 99; }

}  // namespace

// Gives the program a table of its own with ordinal 1, so lookups on the null module have
// something to find.
ZEV_MODULE_EXPORTS({"ProgramFunction", nullptr, 1, programFunction});

namespace {

using namespace module_test;

TEST(PlatModule, ExportsAreFoundByPlainNameDecoratedNameAndOrdinal) {
  LoadedModule module("plat_test_module.so");
  ASSERT_NE(module.get(), nullptr);
  auto add = procAs<int (*)(int, int)>(plat::getProcAddress(module.get(), "AddNumbers"));
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(2, 3), 5);
  auto decorated = procAs<int (*)()>(plat::getProcAddress(module.get(), "?DecoratedAnswer@@YGHXZ"));
  ASSERT_NE(decorated, nullptr);
  EXPECT_EQ(decorated(), 42);
  auto byOrdinal = procAs<int (*)()>(plat::getProcAddressByOrdinal(module.get(), 3));
  ASSERT_NE(byOrdinal, nullptr);
  EXPECT_EQ(byOrdinal(), 7);
  // Ordinal 1 and the plain name must lead to the same address, not merely to functions that
  // behave alike.
  EXPECT_EQ(plat::getProcAddressByOrdinal(module.get(), 1), plat::getProcAddress(module.get(), "AddNumbers"));
}

TEST(PlatModule, MissingExportsAreNull) {
  LoadedModule module("plat_test_module.so");
  ASSERT_NE(module.get(), nullptr);
  // Export names are compared with their case, unlike module file names: "addnumbers" does not
  // find AddNumbers.
  for (const char* name : {"Missing", "addnumbers", "", "?decoratedanswer@@YGHXZ", "zev_module_exports"}) {
    EXPECT_EQ(plat::getProcAddress(module.get(), name), nullptr) << name;
  }
  EXPECT_EQ(plat::getProcAddress(module.get(), nullptr), nullptr);
  // Ordinal 2 is a gap between the used 1 and 3, and 65536 would turn into 0 if it were cut to 16
  // bits.
  for (uint32_t ordinal : {0u, 2u, 99u, 65536u}) {
    EXPECT_EQ(plat::getProcAddressByOrdinal(module.get(), ordinal), nullptr) << ordinal;
  }
}

TEST(PlatModule, SystemFormNamesResolveCaselessWithDllMappedToSo) {
  // Held for the whole test, so that every further load has a living module to be the same as;
  // after a last free the next load would get a new handle.
  LoadedModule reference("plat_test_module.so");
  ASSERT_NE(reference.get(), nullptr);
  std::string backslashed = binFolder();
  for (char& c : backslashed)
    if (c == '/') c = '\\';
  const std::string names[] = {
      "PLAT_Test_Module.DLL",
      "plat_test_module.dll",
      "plat_test_module",
      binFolder() + "/Plat_Test_Module.so",
      backslashed + "\\PLAT_TEST_MODULE.dll",
  };
  for (const std::string& name : names) {
    EXPECT_EQ(plat::resolveModulePath(name), testModulePath()) << name;
    LoadedModule again(name);
    // The same file loaded again is the same module.
    EXPECT_EQ(again.get(), reference.get()) << name;
  }
  // A name that cannot be resolved gives an empty path, not the name handed back.
  EXPECT_EQ(plat::resolveModulePath("no_such_module.dll"), "");
  std::string error;
  EXPECT_EQ(plat::loadModule("no_such_module.dll", &error), nullptr);
  EXPECT_NE(error.find("no_such_module"), std::string::npos);
}

TEST(PlatModule, TheModuleKnowsItsOwnHandleAndPath) {
  LoadedModule loaded("plat_test_module.dll");
  ASSERT_NE(loaded.get(), nullptr);
  auto selfHandle = procAs<plat::HMODULE (*)()>(plat::getProcAddress(loaded.get(), "SelfHandle"));
  auto fromAddress = procAs<plat::HMODULE (*)()>(plat::getProcAddress(loaded.get(), "HandleFromAddress"));
  auto ownPath = procAs<const char* (*)()>(plat::getProcAddress(loaded.get(), "OwnPath"));
  // All three are checked before any is called, as a missing export is a null pointer.
  ASSERT_TRUE(selfHandle && fromAddress && ownPath);
  EXPECT_EQ(selfHandle(), loaded.get());
  EXPECT_EQ(fromAddress(), loaded.get());
  const std::string path = ownPath();
  EXPECT_EQ(path, testModulePath());
  EXPECT_EQ(plat::moduleFileName(loaded.get()), path);
  EXPECT_EQ(path.front(), '/');
  EXPECT_EQ(path.find('\\'), std::string::npos);
  EXPECT_EQ(plat::moduleHandle("PLAT_TEST_MODULE.DLL"), loaded.get());
  EXPECT_EQ(plat::fileNameOfAddress(reinterpret_cast<const void*>(fromAddress)), path);
  // An address in the program's own code gives the program's path, and a null address gives an
  // empty one.
  EXPECT_EQ(plat::fileNameOfAddress(reinterpret_cast<const void*>(&programFunction)), plat::programPath());
  EXPECT_EQ(plat::fileNameOfAddress(nullptr), "");
}

TEST(PlatModule, EachLoadNeedsItsFreeAndAFreedHandleIsRefused) {
  plat::HMODULE first = plat::loadModule("plat_test_module.so");
  plat::HMODULE second = plat::loadModule("plat_test_module.so");
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first, second);
  // Two loads gave one handle with a count of two. This free brings it to one and the module stays
  // usable; the next brings it to zero and unloads it.
  ASSERT_TRUE(plat::freeModule(first));
  EXPECT_TRUE(plat::moduleIsLoaded(first));
  EXPECT_NE(plat::getProcAddress(first, "AddNumbers"), nullptr);
  ASSERT_TRUE(plat::freeModule(first));

  // From here the handle is stale: each call must answer with false, null or an empty string.
  EXPECT_FALSE(plat::moduleIsLoaded(first));
  EXPECT_EQ(plat::getProcAddress(first, "AddNumbers"), nullptr);
  EXPECT_EQ(plat::moduleFileName(first), "");
  EXPECT_FALSE(plat::freeModule(first));
  EXPECT_EQ(plat::moduleHandle("plat_test_module.so"), nullptr);

  // A later load is a new module with a new handle.
  LoadedModule later("plat_test_module.so");
  ASSERT_NE(later.get(), nullptr);
  // A handle is not given out again, so a stale one cannot come to mean the newer module.
  EXPECT_NE(later.get(), first);
}

TEST(PlatModule, TheProgramIsTheNullModule) {
  auto function = procAs<int (*)()>(plat::getProcAddress(nullptr, "ProgramFunction"));
  ASSERT_NE(function, nullptr);
  EXPECT_EQ(function(), 99);
  EXPECT_EQ(plat::getProcAddressByOrdinal(nullptr, 1), plat::getProcAddress(nullptr, "ProgramFunction"));
  EXPECT_EQ(plat::moduleHandle(""), nullptr);
  EXPECT_TRUE(plat::moduleIsLoaded(nullptr));
  EXPECT_FALSE(plat::freeModule(nullptr));
  EXPECT_EQ(plat::moduleFileName(nullptr), plat::programPath());
  // The name of the test binary is written out here, so renaming the build target means changing
  // this line.
  EXPECT_EQ(plat::programPath(), binFolder() + "/plat_modules_tests");
  // Null is the right answer here and not a failure: it is the program's own handle.
  EXPECT_EQ(plat::moduleFromAddress(reinterpret_cast<const void*>(&programFunction)), nullptr);
}

TEST(PlatModule, ConcurrentLoadsFreesAndLookupsKeepTheCountRight) {
  // Holds one reference throughout, so the 800 loads and frees of the four threads move the count
  // above one and never unload the module.
  LoadedModule anchor("plat_test_module.so");
  ASSERT_NE(anchor.get(), nullptr);
  std::vector<plat::StartedThread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.push_back(plat::startThread([]() -> plat::DWORD {
      plat::DWORD failures = 0;
      for (int i = 0; i < 200; ++i) {
        plat::HMODULE module = plat::loadModule("PLAT_TEST_MODULE.DLL");
        // The steps stop at the first that fails, so each round adds at most one failure.
        if (!module || !plat::getProcAddress(module, "AddNumbers") || !plat::freeModule(module)) ++failures;
      }
      return failures;
    }));
  }
  for (auto& thread : threads) {
    ASSERT_TRUE(plat::joinThread(thread.handle, plat::INFINITE));
    // Starts at 1 so that an exit code that was never fetched counts as a failure.
    plat::DWORD failures = 1;
    plat::threadExitCode(thread.handle, &failures);
    EXPECT_EQ(failures, 0u);
    plat::closeHandle(thread.handle);
  }
  // Only the anchor's reference is left: one free unloads.
  EXPECT_TRUE(plat::moduleIsLoaded(anchor.get()));
  plat::HMODULE extra = plat::loadModule("plat_test_module.so");
  ASSERT_EQ(extra, anchor.get());
  // If a load in the threads had gone uncounted, the count would be too low by now and this free
  // would unload the module under the anchor.
  ASSERT_TRUE(plat::freeModule(extra));
  EXPECT_TRUE(plat::moduleIsLoaded(anchor.get()));
}

TEST(PlatModule, AModuleWithoutATableExportsNothing) {
  LoadedModule bare("plat_bare_module.dll");
  ASSERT_NE(bare.get(), nullptr);
  // The function exists in the file with C linkage, yet it must not be found: only the export
  // table counts, not the symbols of the library.
  EXPECT_EQ(plat::getProcAddress(bare.get(), "plat_bare_module_hidden"), nullptr);
  // Nor does it borrow the table of a library it depends on, or the program's.
  EXPECT_EQ(plat::getProcAddress(bare.get(), "ProgramFunction"), nullptr);
  // Ordinal 1 is taken in the program's table, so a lookup that fell through to it would return
  // ProgramFunction.
  EXPECT_EQ(plat::getProcAddressByOrdinal(bare.get(), 1), nullptr);
}

TEST(PlatModule, AnEntryProcedureThatRefusesFailsTheLoad) {
  std::string error;
  EXPECT_EQ(plat::loadModule("plat_refusing_module.dll", &error), nullptr);
  EXPECT_NE(error.find("refused"), std::string::npos);
  // The refused module must not stay behind as loaded: no handle is found under its name.
  EXPECT_EQ(plat::moduleHandle("plat_refusing_module.dll"), nullptr);
}

}  // namespace
