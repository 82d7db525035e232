#pragma once
// A private folder on the file layer's search path, and SRF files written
// into it with the independent writer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestFolder.h"
#include "duvo/core/xError.h"
#include "duvo/io/xFile.h"
#include "tools/srf/srf_writer.h"

class SrfFixture : public ::testing::Test {
 public:
  SrfFixture() : folder_("duvo-media-srf") {}
  void SetUp() override {
    xFileStartup(10);
    xFileResetSearchPath();
    xGuard([&] { xFileAddToSearchPath(xFileSpec((folder_.str() + "/").c_str())); });
  }
  void TearDown() override {
    xFileResetSearchPath();
    xFileCleanup();
  }
  // Writes bytes under `name` in the folder; returns the full path.
  std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = folder_.file(name);
    EXPECT_TRUE(srftool::writeFile(path, bytes));
    return path;
  }
  static srftool::SrfResource resource(const char* type, int32_t id, const std::string& text) {
    srftool::SrfResource r;
    r.type = srftool::fourCharTag(type);
    r.id = id;
    r.data.assign(text.begin(), text.end());
    return r;
  }
  static std::string text(const void* block, size_t size) { return std::string(static_cast<const char*>(block), size); }

  TestFolder folder_;
};
