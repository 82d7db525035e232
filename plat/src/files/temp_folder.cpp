/*
 * Picks a temporary folder from the environment, passes it through ensurePrivateFolder, and
 * creates uniquely named files there or in a folder the caller names; failure shows as an empty
 * path or an errno value.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "files/private_folder.h"
#include "plat/path.h"
#include "plat/tempdir.h"

namespace plat {
namespace {

std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string tempFolderPath() {
  if (!environmentValue("ZEV_HOME").empty()) return zevHome() + "/tmp";
  const std::string cache = environmentValue("XDG_CACHE_HOME");
  // A relative XDG_CACHE_HOME such as "cache" is passed over, and HOME decides instead.
  if (!cache.empty() && cache.front() == '/') return cache + "/zev/tmp";
  std::string home = environmentValue("HOME");
  if (home.empty()) return {};
  return home + "/.cache/zev/tmp";
}

}  // namespace

std::string tempFolder() {
  std::string path = tempFolderPath();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.empty() || ensurePrivateFolder(path) != 0) return {};
  return path + "/";
}

FileError createTempFile(std::string_view folder, std::string_view prefix, std::string_view suffix, File& file,
                         std::string& path) {
  path.clear();
  // A separator could put the file in another folder; an embedded NUL would cut the C string short
  // of the suffix.
  if (prefix.find_first_of("/\\") != std::string_view::npos || suffix.find_first_of("/\\") != std::string_view::npos ||
      prefix.find('\0') != std::string_view::npos || suffix.find('\0') != std::string_view::npos) {
    return EINVAL;
  }
  std::string where = folder.empty() ? tempFolder() : toNativePath(folder);
  if (where.empty()) return ENOENT;
  std::string name = joinPath(where, prefix);
  name += "XXXXXX";
  name += suffix;
  // Rewrites the six X's inside name, which then holds the real path; the suffix length tells
  // where they end.
  const int fd = ::mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
  if (fd < 0) return errno;
  file = File(fd);
  path = std::move(name);
  return 0;
}

}  // namespace plat
