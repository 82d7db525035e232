// Each test process gets its own runtime folder for single-instance locks:
// ctest runs every case in a process of its own, in parallel, and all of them
// start the same library, whose lock name comes from its path.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class PrivateRuntimeFolder : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* base = std::getenv("ZEV_BINARY_DIR");
    std::filesystem::path root = base ? std::filesystem::path(base) / "test-runtime" : std::filesystem::temp_directory_path();
    folder_ = root / ("game-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

 private:
  std::filesystem::path folder_;
};

const auto* registered = ::testing::AddGlobalTestEnvironment(new PrivateRuntimeFolder);

}  // namespace
