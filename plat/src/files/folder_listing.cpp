// Listing a folder with opendir and fstatat, never following an entry.
#include "plat/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "plat/clock.h"
#include "plat/path.h"

namespace plat {

FileError listFolder(std::string_view path, std::vector<FolderEntry>* entries) {
  if (!entries) return EINVAL;
  entries->clear();
  const std::string native = toNativePath(path);
  if (native.empty()) return ENOENT;
  const int fd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  DIR* folder = ::fdopendir(fd);
  if (!folder) {
    const int error = errno;
    ::close(fd);
    return error;
  }
  int error = 0;
  for (;;) {
    // readdir tells its end from a failure only through errno.
    errno = 0;
    const dirent* entry = ::readdir(folder);
    if (!entry) {
      error = errno;
      break;
    }
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    struct stat st {};
    // Gone between the read and the look: not in the listing.
    if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    FolderEntry e;
    e.name = entry->d_name;
    e.kind = S_ISREG(st.st_mode)   ? FolderEntryKind::File
             : S_ISDIR(st.st_mode) ? FolderEntryKind::Folder
             : S_ISLNK(st.st_mode) ? FolderEntryKind::Link
                                   : FolderEntryKind::Other;
    e.size = e.kind == FolderEntryKind::File ? static_cast<uint64_t>(st.st_size) : 0;
    e.modifiedTime = fileTimeFromUnix(st.st_mtim.tv_sec, static_cast<uint32_t>(st.st_mtim.tv_nsec));
    entries->push_back(std::move(e));
  }
  ::closedir(folder);
  return error;
}

}  // namespace plat
