/*
 * Creates chains of folders and can restrict the last one to its owner.
 */
#include "files/private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace plat {

int makeFolderChain(const std::string& nativePath, unsigned mode) {
  if (nativePath.empty()) return ENOENT;
  struct stat st {};
  if (stat(nativePath.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  // Starting after a leading slash avoids an empty first part: /a/b makes /a, then /a/b.
  size_t at = nativePath.front() == '/' ? 1 : 0;
  for (;;) {
    at = nativePath.find('/', at);
    const std::string part = nativePath.substr(0, at);
    // EEXIST may also mean a file, which the next mkdir or the final stat check turns into
    // ENOTDIR.
    if (!part.empty() && mkdir(part.c_str(), mode) != 0 && errno != EEXIST) return errno;
    if (at == std::string::npos) break;
    ++at;
  }
  if (stat(nativePath.c_str(), &st) != 0) return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

int ensurePrivateFolder(const std::string& nativePath) {
  if (int error = makeFolderChain(nativePath, 0700); error != 0) return error;
  struct stat st {};
  // lstat, unlike the stat used in makeFolderChain, does not follow a link, so a link to a folder
  // is refused.
  if (lstat(nativePath.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return EPERM;
  if ((st.st_mode & 077) != 0 && chmod(nativePath.c_str(), 0700) != 0) return errno;
  return 0;
}

}  // namespace plat
