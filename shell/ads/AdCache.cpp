/*
 * Keeps downloaded ad files in one folder under names derived from their addresses, and holds that
 * folder to an age and a size limit. Storing an ad checks its size and extension first, then
 * prunes old files, and only then writes the new one. Pruning relies on the folder listing being
 * sorted oldest first.
 */
#include "ads/AdCache.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "core/Ripemd160.h"
#include "core/ShellLog.h"
#include "core/ShellSettings.h"
#include "plat/clock.h"
#include "plat/fileio.h"
#include "plat/folder_listing.h"
#include "plat/path.h"

namespace shell::ads {

namespace {

struct CachedFile {
  std::string path;
  uint64_t modified = 0;
  uint64_t size = 0;
};

// The regular files of the folder (links and folders are not the cache's).
std::vector<CachedFile> ListFiles(const std::string& folder) {
  std::vector<CachedFile> files;
  std::vector<plat::FolderEntry> entries;
  // A folder that cannot be listed counts as empty, so pruning then deletes nothing.
  if (plat::listFolder(folder, &entries) != 0) return files;
  for (const plat::FolderEntry& entry : entries)
    if (entry.kind == plat::FolderEntryKind::File)
      files.push_back({plat::joinPath(folder, entry.name), entry.modifiedTime, entry.size});
  std::stable_sort(files.begin(), files.end(),
                   [](const CachedFile& a, const CachedFile& b) { return a.modified < b.modified; });
  return files;
}

// days x one day in file-time units, held at the largest 64-bit value.
int64_t AgeLimit(int32_t days) {
  // 10,675,199 days still fit in 64 bits; one day more would overflow and is held at the maximum.
  if (days > std::numeric_limits<int64_t>::max() / kFileTimePerDay) return std::numeric_limits<int64_t>::max();
  if (days < std::numeric_limits<int64_t>::min() / kFileTimePerDay) return std::numeric_limits<int64_t>::min();
  return int64_t{days} * kFileTimePerDay;
}

// With no dots or separators let through, the extension cannot lead the file name out of the
// folder.
bool IsPlainExtension(std::string_view extension) {
  return !extension.empty() && extension.size() <= 8 &&
         std::all_of(extension.begin(), extension.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

}  // namespace

size_t MaxAdFileBytes(std::string_view extension) {
  return extension == "swf" ? kMaxAdMovieBytes : kMaxAdImageBytes;
}

std::string AdCache::FileFor(std::string_view address, std::string_view extension) const {
  if (!IsPlainExtension(extension) || folder_.empty()) return std::string();
  return plat::joinPath(folder_, Ripemd160(address).Hex() + "." + std::string(extension));
}

void AdCache::Prune(int32_t days, int32_t sizeKilobytes, uint64_t now) const {
  std::vector<CachedFile> files = ListFiles(folder_);
  uint64_t total = 0;
  for (const CachedFile& f : files) total += f.size;
  const int64_t ageLimit = AgeLimit(days);
  size_t next = 0;
  for (; next < files.size(); ++next) {
    // The signed difference makes a file dated after now negative in age, so a limit of zero or
    // more days keeps it. The first file young enough ends the pass, as those after it are no
    // older.
    const int64_t age = int64_t(now - files[next].modified);
    if (age <= ageLimit) break;
    // A file that cannot be deleted stays in the total, so the size pass may remove more of the
    // newer files to make up for it.
    if (plat::deleteFile(files[next].path) == 0) total -= files[next].size;
  }
  // The limit in bytes needs 64 bits: 4 GB of kilobytes already overflows 32.
  if (sizeKilobytes <= 0) return;
  const uint64_t limit = uint64_t(sizeKilobytes) * 1024u;
  // With a limit of 1000 KB and files of 600, 300 and 400 KB, oldest first, deleting the first
  // leaves 700 KB and the loop stops.
  for (; next < files.size() && total > limit; ++next)
    if (plat::deleteFile(files[next].path) == 0) total -= files[next].size;
}

bool AdCache::Store(std::string_view address, std::string_view extension, std::string_view body,
                    std::string& file) const {
  file.clear();
  if (body.size() > MaxAdFileBytes(extension)) {
    WriteShellLog("Ad refused: the file is larger than an ad may be");
    return false;
  }
  const std::string name = FileFor(address, extension);
  if (name.empty()) return false;
  // Runs before the write, so the new file is not counted against the size limit until the next
  // store.
  Prune(GetAdCacheDays(), GetAdCacheSize(), plat::fileTimeNow());
  if (plat::createFolders(folder_) != 0) return false;
  if (plat::writeWholeFileAtomically(name, body, 0644) != 0) {
    WriteShellLog("Ad cache: the ad file could not be written");
    return false;
  }
  file = name;
  return true;
}

}  // namespace shell::ads
