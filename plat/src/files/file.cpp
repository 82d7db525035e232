/*
 * Wraps one file descriptor that the object owns, with -1 meaning closed, and reports failures
 * through return values. open drops any earlier descriptor, the destructor and move assignment
 * close what is still held, and the other methods check for a closed file first. read and write
 * loop over partial transfers, so a caller gets the full count unless the file ends or an error
 * stops them.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "plat/fileio.h"
#include "plat/path.h"

namespace plat {
namespace {

int openFlags(FileMode mode) {
  switch (mode) {
    case FileMode::read: return O_RDONLY;
    case FileMode::readWrite: return O_RDWR;
    case FileMode::createAlways: return O_RDWR | O_CREAT | O_TRUNC;
    case FileMode::createNew: return O_RDWR | O_CREAT | O_EXCL;
    case FileMode::openOrCreate: return O_RDWR | O_CREAT;
    case FileMode::append: return O_WRONLY | O_CREAT | O_APPEND;
  }
  return O_RDONLY;
}

}  // namespace

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

File::~File() {
  if (fd_ >= 0) ::close(fd_);
}

FileError File::open(std::string_view path, FileMode mode) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  const std::string native = toNativePath(path);
  if (native.empty()) return ENOENT;
  const int fd = ::open(native.c_str(), openFlags(mode) | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  fd_ = fd;
  return 0;
}

FileError File::close() {
  if (fd_ < 0) return 0;
  const int result = ::close(fd_);
  // Forgotten even when close fails: Linux has released the number by then, and a second close
  // could hit a file opened since.
  fd_ = -1;
  return result == 0 ? 0 : errno;
}

IoResult File::read(void* buffer, size_t size) {
  IoResult result;
  if (fd_ < 0) {
    result.error = EBADF;
    return result;
  }
  auto* bytes = static_cast<char*>(buffer);
  while (result.bytes < size) {
    const ssize_t n = ::read(fd_, bytes + result.bytes, size - result.bytes);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Bytes moved before the error stay counted, so an error and a nonzero count can come
      // together.
      result.error = errno;
      break;
    }
    // End of file: fewer bytes than asked, with error 0.
    if (n == 0) break;
    result.bytes += static_cast<size_t>(n);
  }
  return result;
}

IoResult File::write(const void* data, size_t size) {
  IoResult result;
  if (fd_ < 0) {
    result.error = EBADF;
    return result;
  }
  const auto* bytes = static_cast<const char*>(data);
  while (result.bytes < size) {
    const ssize_t n = ::write(fd_, bytes + result.bytes, size - result.bytes);
    if (n < 0) {
      if (errno == EINTR) continue;
      result.error = errno;
      break;
    }
    // No progress without an error would repeat this loop forever, so it becomes EIO.
    if (n == 0) {
      result.error = EIO;
      break;
    }
    result.bytes += static_cast<size_t>(n);
  }
  return result;
}

int64_t File::seek(int64_t offset, int whence) {
  if (fd_ < 0) return -1;
  return ::lseek(fd_, offset, whence);
}

int64_t File::size() const {
  struct stat st {};
  if (fd_ < 0 || fstat(fd_, &st) != 0) return -1;
  return st.st_size;
}

FileError File::setSize(int64_t size) {
  if (fd_ < 0) return EBADF;
  if (size < 0) return EINVAL;
  return ::ftruncate(fd_, size) == 0 ? 0 : errno;
}

FileError File::sync() {
  if (fd_ < 0) return EBADF;
  return fsync(fd_) == 0 ? 0 : errno;
}

}  // namespace plat
