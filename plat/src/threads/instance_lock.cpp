/*
 * Lets one holder at a time own a name, by means of flock on a file in a private per-user folder.
 * acquire finds the folder, derives the file name, opens the file and tries the lock without
 * waiting. The resulting InstanceLock owns the descriptor, and the lock lasts until that is
 * closed; a failed attempt carries -1 and the reason.
 */
#include "plat/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "plat/trace.h"

namespace plat {
namespace {

constexpr size_t kMaxReadablePart = 96;

bool isSafeCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == '_';
}

uint32_t fnv1a(std::string_view text) {
  uint32_t hash = 2166136261u;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 16777619u;
  }
  return hash;
}

// A folder we may use: a directory owned by us that no one else may write.
bool isPrivateFolder(const std::string& path) {
  // lstat does not follow a symbolic link, so a link to a directory is refused here.
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// An existing folder is acceptable, but it must pass the same ownership and mode test as a new
// one.
bool makePrivateFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return isPrivateFolder(path);
}

bool isDirectory(const char* path) {
  struct stat info {};
  return path && *path && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

// Tries the places in order and falls through when one is absent or not private. An empty result
// means none would do, which acquire reports as unavailable.
std::string instanceLockFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); isDirectory(runtime)) {
    std::string folder = std::string(runtime) + "/zev";
    if (makePrivateFolder(folder)) return folder;
  }
  if (const char* home = std::getenv("ZEV_HOME"); isDirectory(home)) {
    std::string folder = std::string(home) + "/run";
    if (makePrivateFolder(folder)) return folder;
  }
  // Under /tmp the folder name is predictable, so it is used only when it is
  // ours alone; someone else's folder of that name is refused.
  std::string folder = "/tmp/zev-" + std::to_string(geteuid());
  if (makePrivateFolder(folder)) return folder;
  debugTracef("plat: no private folder for instance locks (%s)", folder.c_str());
  return {};
}

// The hash covers the whole original name, so names that look alike after replacement or cutting
// still get different suffixes unless their hashes collide: "a/b" and "a_b" both start with "a_b".
std::string instanceLockFileName(std::string_view name) {
  std::string file;
  for (char c : name.substr(0, kMaxReadablePart)) file += isSafeCharacter(c) ? c : '_';
  char hash[16];
  std::snprintf(hash, sizeof hash, "-%08x.lock", fnv1a(name));
  return file + hash;
}

InstanceLock InstanceLock::acquire(std::string_view name) {
  const std::string folder = instanceLockFolder();
  if (folder.empty()) return InstanceLock(-1, INSTANCE_LOCK_UNAVAILABLE);
  const std::string path = folder + "/" + instanceLockFileName(name);
  // O_CLOEXEC keeps a program started by exec from inheriting the descriptor and so holding the
  // lock on.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    debugTracef("plat: instance lock %s cannot be opened (errno %d)", path.c_str(), errno);
    return InstanceLock(-1, INSTANCE_LOCK_UNAVAILABLE);
  }
  int result;
  do {
    result = flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    // close may overwrite errno, so it is saved first.
    const int error = errno;
    close(fd);
    return InstanceLock(-1, error == EWOULDBLOCK ? INSTANCE_LOCK_ALREADY_HELD : INSTANCE_LOCK_UNAVAILABLE);
  }
  return InstanceLock(fd, INSTANCE_LOCK_HELD);
}

// Tries to take the lock itself; if that succeeds, the probe's destructor gives it up on return. A
// holder in this same process counts too, since flock treats separately opened descriptors as
// rivals.
bool instanceLockIsHeld(std::string_view name) {
  InstanceLock probe = InstanceLock::acquire(name);
  return probe.error() == INSTANCE_LOCK_ALREADY_HELD;
}

InstanceLock::~InstanceLock() { release(); }

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : fd_(other.fd_), error_(other.error_) { other.fd_ = -1; }

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    // Gives up the lock held so far before its descriptor is overwritten.
    release();
    fd_ = other.fd_;
    error_ = other.error_;
    other.fd_ = -1;
  }
  return *this;
}

void InstanceLock::release() {
  if (fd_ < 0) return;
  // The file stays: unlinking it would let a newcomer lock a fresh file while
  // an older holder still has the unlinked one.
  close(fd_);
  fd_ = -1;
}

}  // namespace plat
