// The golden helper itself: a missing golden fails and is not written unless
// ZEV_UPDATE_GOLDEN=1 asks for it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Golden.h"

namespace html::test {
namespace {

namespace fs = std::filesystem;

class GoldenHelper : public testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("ZEV_UPDATE_GOLDEN");
    if (old) saved_ = old;
    hadValue_ = old != nullptr;
    unsetenv("ZEV_UPDATE_GOLDEN");
    folder_ = fs::temp_directory_path() / ("zev-golden-" + std::to_string(getpid()));
    fs::create_directories(folder_);
    // Failure dumps of the expected failures land in our folder, not the build's.
    if (const char* binary = std::getenv("ZEV_BINARY_DIR")) binaryDir_ = binary;
    setenv("ZEV_BINARY_DIR", folder_.c_str(), 1);
  }
  void TearDown() override {
    if (hadValue_) setenv("ZEV_UPDATE_GOLDEN", saved_.c_str(), 1);
    else unsetenv("ZEV_UPDATE_GOLDEN");
    setenv("ZEV_BINARY_DIR", binaryDir_.c_str(), 1);
    fs::remove_all(folder_);
  }
  fs::path folder_;
  std::string saved_;
  std::string binaryDir_ = ".";
  bool hadValue_ = false;
};

TEST_F(GoldenHelper, AMissingGoldenFailsAndIsNotWritten) {
  std::string path = (folder_ / "missing.dump").string();
  // The old spelling of the switch writes nothing either.
  setenv("ZEV_UPDATE_GOLDENS", "1", 1);
  EXPECT_NONFATAL_FAILURE(ExpectGolden(path, "text"), "golden missing");
  unsetenv("ZEV_UPDATE_GOLDENS");
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(GoldenHelper, UpdateSwitchWritesAndRewrites) {
  std::string path = (folder_ / "new.dump").string();
  setenv("ZEV_UPDATE_GOLDEN", "1", 1);
  ExpectGolden(path, "first");
  ExpectGolden(path, "second");
  EXPECT_EQ(ReadFile(path), "second");
  unsetenv("ZEV_UPDATE_GOLDEN");
  ExpectGolden(path, "second");
  EXPECT_NONFATAL_FAILURE(ExpectGolden(path, "third"), "dump differs");
}

}  // namespace
}  // namespace html::test
