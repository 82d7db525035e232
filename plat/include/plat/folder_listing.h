#pragma once
// Listing a folder: the names in it with each one's kind, size and last-write
// time, as a search of the folder's entries gives them.
//
// The path goes through toNativePath() (plat/path.h). Entries are not
// followed: a symbolic link is listed as a link, whatever it points at. "."
// and ".." are left out; the order is the file system's. Thread-safe.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plat/fileio.h"

namespace plat {

enum class FolderEntryKind { File, Folder, Link, Other };

struct FolderEntry {
  std::string name;  // the entry's own name, without the folder
  FolderEntryKind kind = FolderEntryKind::Other;
  uint64_t size = 0;          // bytes of a file; 0 for anything else
  uint64_t modifiedTime = 0;  // file time (100 ns units since 1601, UTC)
};

// Fills entries with the folder's entries (clearing it first). 0 on success,
// else an errno value (ENOENT for a missing folder, ENOTDIR for a file). An
// entry removed while the folder is read is left out.
[[nodiscard]] FileError listFolder(std::string_view path, std::vector<FolderEntry>* entries);

}  // namespace plat
