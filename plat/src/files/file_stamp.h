#pragma once
// Identity of a file's current version, for caches that must notice outside
// changes (internal).

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>

namespace plat {

struct FileStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modifiedNs = 0;
  int64_t changedNs = 0;

  static FileStamp fromStat(const struct stat& st);
  // The stamp of the file at a native path, or nullopt when it cannot be read.
  static std::optional<FileStamp> ofPath(const std::string& nativePath);

  // True while the file's times are so recent that a later change within the
  // same clock tick could leave every field unchanged; such a cache entry must
  // be checked against the file's bytes.
  bool isRecent() const;

  bool operator==(const FileStamp&) const = default;
};

}  // namespace plat
