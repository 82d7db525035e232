#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "plat/module.h"

namespace {

// The library's operator new, as it works inside a module loaded at run time.
class LibraryOperatorNew : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    module_ = plat::loadModule("DuvoAllocProbe", &error);
    ASSERT_NE(module_, nullptr) << error;
  }
  void TearDown() override {
    if (module_) plat::freeModule(module_);
  }
  int Call(const char* name) {
    auto probe = reinterpret_cast<int (*)()>(plat::getProcAddress(module_, name));
    EXPECT_NE(probe, nullptr) << name;
    return probe ? probe() : -1;
  }
  plat::HMODULE module_ = nullptr;
};

TEST_F(LibraryOperatorNew, ObjectsStartZeroFilled) { EXPECT_EQ(Call("ProbeZeroFilled"), 1); }

TEST_F(LibraryOperatorNew, FailedAllocationYieldsNullWithoutConstructing) { EXPECT_EQ(Call("ProbeNullNew"), 1); }

TEST_F(LibraryOperatorNew, OverAlignedObjects) { EXPECT_EQ(Call("ProbeAligned"), 1); }

TEST_F(LibraryOperatorNew, ContainersRaiseErrorOneInsteadOfUsingNull) { EXPECT_EQ(Call("ProbeContainersRaise"), 1); }

TEST_F(LibraryOperatorNew, OnlyTheExportTableLeavesTheModule) {
  // The module's operator new and delete must bind inside it and never take
  // over the program's: none of them may be in its dynamic symbol table.
  std::string path = plat::moduleFileName(module_);
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(handle, nullptr) << path;
  EXPECT_NE(dlsym(handle, "zev_module_exports"), nullptr);
  for (const char* name : {"_Znwm", "_Znam", "_ZdlPv", "_ZdaPv", "_ZdlPvm", "_ZnwmSt11align_val_t", "xMemAlloc"}) {
    void* symbol = dlsym(handle, name);
    Dl_info info{};
    // Found at all, it must come from elsewhere (the C++ runtime), not the module.
    if (symbol && dladdr(symbol, &info)) {
      EXPECT_NE(std::string(info.dli_fname), path) << name;
    }
  }
  dlclose(handle);
}

}  // namespace
