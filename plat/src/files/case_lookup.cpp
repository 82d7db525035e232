/*
 * Resolves one name within an already open folder: the exact spelling is tried with a single
 * fstatat, and only when that fails is the whole folder scanned.
 */
#include "files/case_lookup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

std::optional<std::string> findEntryIgnoringCase(int dirFd, std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string exact(name);
  struct stat st {};
  if (fstatat(dirFd, exact.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return exact;

  // The folder is read through its own descriptor so the caller's stays usable.
  const int scanFd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (scanFd < 0) return std::nullopt;
  DIR* dir = fdopendir(scanFd);
  if (!dir) {
    close(scanFd);
    return std::nullopt;
  }
  std::optional<std::string> best;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view candidate(entry->d_name);
    if (candidate == "." || candidate == "..") continue;
    // Several entries can differ only in case and readdir gives no fixed order, so the smallest in
    // byte order wins: of readme and README, a request for ReadMe yields README.
    if (equalsIgnoringCase(candidate, name) && (!best || candidate < *best)) best = std::string(candidate);
  }
  closedir(dir);
  return best;
}

}  // namespace plat
