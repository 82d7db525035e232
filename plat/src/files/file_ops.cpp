/*
 * Implements file and folder operations on paths that toNativePath translates first; the functions
 * returning FileError give 0 or an errno value. Moves use a single rename where possible, so other
 * processes see either the old or the new state, and a move across file systems falls back to
 * copying, syncing and then deleting the source. Whole-file writing prepares a temporary file
 * beside the target and renames it into place, and whole-file reading enforces a size limit.
 */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/private_folder.h"
#include "plat/clock.h"
#include "plat/fileio.h"
#include "plat/path.h"

namespace plat {
namespace {

// stat follows links, so a link whose target is gone counts as missing in fileExists, folderExists
// and fileInfo.
int statNative(const std::string& native, struct stat& st) {
  if (native.empty()) return ENOENT;
  return ::stat(native.c_str(), &st) == 0 ? 0 : errno;
}

// A lone slash is kept, since it names the root folder.
std::string withoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Copies a regular file to a target that must not exist yet; the copy is
// removed again on any error.
int copyToNewFile(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  struct stat st {};
  const int statError = fstat(in, &st) == 0 ? 0 : errno;
  if (statError != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return statError != 0 ? statError : EXDEV;  // folders are not copied across file systems
  }
  // O_EXCL makes the open fail with EEXIST when the name is taken, which carries the no-replace
  // promise over to the copy.
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
  if (out < 0) {
    // Saved first because close may change errno.
    const int error = errno;
    ::close(in);
    return error;
  }
  File source(in);
  File target(out);
  char buffer[64 * 1024];
  int error = 0;
  for (;;) {
    const IoResult got = source.read(buffer, sizeof buffer);
    if (got.error != 0) {
      error = got.error;
      break;
    }
    if (got.bytes == 0) break;
    const IoResult put = target.write(buffer, got.bytes);
    if (put.error != 0) {
      error = put.error;
      break;
    }
  }
  // The caller deletes the source after success, so the copy must have reached the disk by then.
  if (error == 0) error = target.sync();
  // Closing happens in any case, but its error counts only when nothing failed earlier.
  if (const int closeError = target.close(); error == 0) error = closeError;
  if (error != 0) ::unlink(to.c_str());
  return error;
}

}  // namespace

bool fileExists(std::string_view path) {
  struct stat st {};
  return statNative(toNativePath(path), st) == 0;
}

bool folderExists(std::string_view path) {
  struct stat st {};
  return statNative(toNativePath(path), st) == 0 && S_ISDIR(st.st_mode);
}

FileError fileInfo(std::string_view path, FileInfo& info) {
  struct stat st {};
  if (const int error = statNative(toNativePath(path), st); error != 0) return error;
  info.isDirectory = S_ISDIR(st.st_mode);
  info.size = info.isDirectory ? 0 : static_cast<uint64_t>(st.st_size);
  info.modifiedTime = fileTimeFromUnix(st.st_mtim.tv_sec, static_cast<uint32_t>(st.st_mtim.tv_nsec));
  return 0;
}

FileError deleteFile(std::string_view path) {
  const std::string native = toNativePath(path);
  if (native.empty()) return ENOENT;
  struct stat st {};
  // lstat looks at the entry itself, so a link to a folder is removed as a link and only a real
  // folder gives EISDIR.
  if (::lstat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return EISDIR;
  return ::unlink(native.c_str()) == 0 ? 0 : errno;
}

FileError createFolder(std::string_view path) {
  const std::string native = withoutTrailingSlash(toNativePath(path));
  if (native.empty()) return ENOENT;
  return ::mkdir(native.c_str(), 0755) == 0 ? 0 : errno;
}

FileError createFolders(std::string_view path) {
  return makeFolderChain(withoutTrailingSlash(toNativePath(path)), 0755);
}

FileError removeFolder(std::string_view path) {
  const std::string native = withoutTrailingSlash(toNativePath(path));
  if (native.empty()) return ENOENT;
  return ::rmdir(native.c_str()) == 0 ? 0 : errno;
}

FileError renameNoReplace(std::string_view from, std::string_view to) {
  const std::string source = withoutTrailingSlash(toNativePath(from));
  const std::string target = withoutTrailingSlash(toNativePath(to));
  if (source.empty() || target.empty()) return ENOENT;
  // The kernel checks and renames in one step; a separate test for the target would leave a gap in
  // which another process could create it.
  if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
  int error = errno;
  if (error == EINVAL || error == ENOSYS) {
    // A file system without the no-replace flag: a hard link is created only
    // when the name is free, which keeps the guarantee for files.
    if (::link(source.c_str(), target.c_str()) == 0) {
      ::unlink(source.c_str());
      return 0;
    }
    error = errno;
  }
  // EEXIST and the like end here; only a move between file systems goes on to copying.
  if (error != EXDEV) return error;
  if (const int copyError = copyToNewFile(source, target); copyError != 0) return copyError;
  if (::unlink(source.c_str()) != 0) {
    // Leave things as they were rather than with two copies.
    error = errno;
    ::unlink(target.c_str());
    return error;
  }
  return 0;
}

FileError replaceFileAtomically(std::string_view from, std::string_view to) {
  const std::string source = withoutTrailingSlash(toNativePath(from));
  const std::string target = withoutTrailingSlash(toNativePath(to));
  if (source.empty() || target.empty()) return ENOENT;
  struct stat st {};
  if (::lstat(source.c_str(), &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  // A missing target is fine, and a link there is itself replaced by the rename, not the file it
  // points to.
  if (::lstat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return EISDIR;
  return ::rename(source.c_str(), target.c_str()) == 0 ? 0 : errno;
}

// The content is usable only when 0 is returned, as a failure part-way can leave bytes in out.
FileError readWholeFile(std::string_view path, std::string& out, size_t maxBytes) {
  out.clear();
  const std::string native = toNativePath(path);
  if (native.empty()) return ENOENT;
  // Non-blocking open: a FIFO in place of a settings file must not hang us.
  const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno;
  File file(fd);
  struct stat st {};
  if (fstat(fd, &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  const int64_t size = st.st_size;
  // A file of exactly maxBytes is accepted.
  if (static_cast<uint64_t>(size) > maxBytes) return EFBIG;
  out.resize(static_cast<size_t>(size));
  const IoResult got = file.read(out.data(), out.size());
  if (got.error != 0) return got.error;
  // A file that shrank after fstat gives fewer bytes; without this the tail would be zeros.
  out.resize(got.bytes);
  // A file that grew meanwhile is read to its end, within the limit.
  char extra[4096];
  for (;;) {
    const IoResult more = file.read(extra, sizeof extra);
    if (more.error != 0) return more.error;
    if (more.bytes == 0) break;
    if (out.size() + more.bytes > maxBytes) return EFBIG;
    out.append(extra, more.bytes);
  }
  return 0;
}

FileError writeWholeFileAtomically(std::string_view path, std::string_view data, unsigned newFileMode) {
  std::string native = toNativePath(path);
  if (native.empty()) return ENOENT;
  // Replace the file a link points to, not the link.
  if (char* real = ::realpath(native.c_str(), nullptr)) {
    native = real;
    ::free(real);
  }
  struct stat st {};
  const bool existed = ::stat(native.c_str(), &st) == 0;
  // Replacing by rename needs only the folder's permission; a read-only file
  // stays read-only.
  if (existed && ::access(native.c_str(), W_OK) != 0) return EACCES;
  const size_t slash = native.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : native.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
  // Staying in the same folder keeps the rename within one file system; /data/a.txt gives
  // /data/.a.txt.XXXXXX.
  std::string temp = (slash == std::string::npos ? std::string() : folder) + "." + name + ".XXXXXX";
  // mkostemp writes the chosen name into temp, which the rename and unlink below rely on.
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  File file(fd);
  const mode_t mode = existed ? (st.st_mode & 07777) : static_cast<mode_t>(newFileMode & 07777);
  // mkostemp creates the file with mode 0600, so the old file's mode, or newFileMode for a new
  // one, is set explicitly and the umask does not apply.
  int error = ::fchmod(fd, mode) == 0 ? 0 : errno;
  if (error == 0) error = file.write(data.data(), data.size()).error;
  // The data must be on disk before the rename, or a crash could leave the final name with
  // incomplete content.
  if (error == 0) error = ::fdatasync(fd) == 0 ? 0 : errno;
  if (const int closeError = file.close(); error == 0) error = closeError;
  if (error == 0 && ::rename(temp.c_str(), native.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(temp.c_str());
  return error;
}

}  // namespace plat
