#pragma once
// Golden text files beside their inputs. A missing golden fails the test;
// ZEV_UPDATE_GOLDEN=1 (the one switch of every golden helper of the project)
// writes new goldens and rewrites changed ones. A mismatch writes
// NAME-FAILED.dump into the build folder for comparison.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace html::test {

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline bool UpdatingGoldens() {
  const char* update = std::getenv("ZEV_UPDATE_GOLDEN");
  return update && std::string(update) == "1";
}

inline void ExpectGolden(const std::string& goldenPath, const std::string& actual) {
  if (UpdatingGoldens()) {
    std::ofstream(goldenPath, std::ios::binary) << actual;
    std::cout << "golden written: " << goldenPath << "\n";
    return;
  }
  std::ifstream probe(goldenPath, std::ios::binary);
  if (!probe) {
    ADD_FAILURE() << "golden missing: " << goldenPath << " (run with ZEV_UPDATE_GOLDEN=1 to write it)";
    return;
  }
  std::string expected = ReadFile(goldenPath);
  if (expected == actual) return;
  std::string name = goldenPath.substr(goldenPath.rfind('/') + 1);
  const char* binary = std::getenv("ZEV_BINARY_DIR");
  std::string failed = std::string(binary ? binary : ".") + "/" + name.substr(0, name.rfind('.')) + "-FAILED.dump";
  std::ofstream(failed, std::ios::binary) << actual;
  ADD_FAILURE() << "dump differs from " << goldenPath << "; actual written to " << failed;
}

}  // namespace html::test
