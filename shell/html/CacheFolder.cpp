/*
 * Picks an absolute cache path from the environment, or an empty one that PrepareCacheFolder
 * refuses, and creates it as an owner-only directory.
 */
#include "html/CacheFolder.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace html {

std::string DefaultWebCacheFolder() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/zev/WebCache";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.cache/zev/WebCache";
  return {};
}

bool PrepareCacheFolder(const std::string& folder) {
  if (folder.empty() || folder[0] != '/') return false;
  // For /a/b this makes /a, then /a/b; starting at 1 skips the root slash.
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    std::string part = folder.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat st;
  // EEXIST also covers a plain file or a link, so lstat checks the entry itself.
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
  if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return false;
  return true;
}

}  // namespace html
