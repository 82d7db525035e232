/*
 * Ties a directory on disk to the lifetime of an object: the constructor clears and recreates it,
 * the destructor deletes it with its contents.
 */
#pragma once
// A fresh folder for one test, below the build folder, removed afterwards.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class TestFolder {
 public:
  explicit TestFolder(const std::string& name) {
    const char* base = std::getenv("ZEV_BINARY_DIR");
    std::filesystem::path root = base ? std::filesystem::path(base) / "test-runtime" : std::filesystem::current_path();
    // The process id keeps test processes running at once apart; within one process, folders alive
    // together need different names.
    path_ = root / (name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TestFolder() {
    // The error_code overload reports failure without throwing a filesystem error out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string str() const { return path_.string(); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};
