#pragma once
// Helpers shared by the module and resource tests.

#include <filesystem>
#include <string>

#include "plat/module.h"
#include "plat/path.h"

namespace module_test {

namespace fs = std::filesystem;

// The folder of the test program, where the test modules are built.
inline std::string binFolder() { return plat::programFolder(); }
inline std::string testModulePath() { return binFolder() + "/plat_test_module.so"; }

// A private folder removed at the end of the test.
class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/plat-modules-test-XXXXXX";
    path_ = mkdtemp(pattern) ? pattern : "";
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Loads a module for one scope.
class LoadedModule {
 public:
  explicit LoadedModule(const std::string& name) : handle_(plat::loadModule(name)) {}
  ~LoadedModule() {
    if (handle_) plat::freeModule(handle_);
  }
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;
  plat::HMODULE get() const { return handle_; }

 private:
  plat::HMODULE handle_;
};

template <typename F>
F procAs(plat::FARPROC proc) {
  return reinterpret_cast<F>(proc);
}

}  // namespace module_test
