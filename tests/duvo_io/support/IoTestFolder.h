/*
 * The constructor deletes whatever an earlier run left under the same name and makes the folder
 * anew; the methods take names relative to it, and the destructor removes the tree. Two live
 * objects with one name in one process would share a folder and wipe each other's files.
 */
#pragma once
// A fresh folder for one test below $ZEV_BINARY_DIR/test-output/duvo_io/<pid>,
// removed afterwards.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class IoTestFolder {
 public:
  explicit IoTestFolder(const std::string& name) {
    const char* base = std::getenv("ZEV_BINARY_DIR");
    std::filesystem::path root = base ? std::filesystem::path(base) : std::filesystem::temp_directory_path();
    path_ = root / "test-output" / "duvo_io" / std::to_string(getpid()) / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~IoTestFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor, which
    // would end the test process.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string str() const { return path_.string(); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  void write(const std::string& name, const std::string& bytes) const {
    std::filesystem::create_directories((path_ / name).parent_path());
    std::ofstream(file(name), std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path path_;
};
