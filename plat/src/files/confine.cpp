/*
 * Resolves outside paths below a root folder and refuses symbolic links met below it. Both entry
 * points first split the path into components, then open the root and go down folder by folder
 * through descriptors, matching each name without regard to case. confinePath returns the
 * resulting path as text and creates nothing, while openConfined can create missing folders and
 * opens the last component relative to the folder descriptor that walkBelow hands over.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "files/case_lookup.h"
#include "plat/path.h"

namespace plat {
namespace {

// Splits an outside path into its components, or nullopt when it may not be
// used below a root: absolute, drive-rooted, with "..", NUL or nothing left.
std::optional<std::vector<std::string>> relativeComponents(std::string_view relative) {
  if (relative.empty() || relative.find('\0') != std::string_view::npos) return std::nullopt;
  if (relative.front() == '/' || relative.front() == '\\') return std::nullopt;
  // The second character alone decides, so C:\x and C:x are both refused, whatever stands before
  // the colon.
  if (relative.size() >= 2 && relative[1] == ':') return std::nullopt;
  std::vector<std::string> parts;
  size_t at = 0;
  // The bound includes size() so that the text after the last separator, even when empty, is
  // handled before the loop ends; saves\a//./b gives saves, a, b.
  while (at <= relative.size()) {
    size_t end = relative.find_first_of("\\/", at);
    if (end == std::string_view::npos) end = relative.size();
    const std::string_view part = relative.substr(at, end - at);
    // Refused wherever it stands, even in a/../b, which would stay below the root.
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") parts.emplace_back(part);
    at = end + 1;
  }
  if (parts.empty()) return std::nullopt;
  return parts;
}

// Sole owner of a descriptor, with -1 for none; copying is deleted because two owners would close
// the same number twice.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  void reset(int fd) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

struct Walk {
  int error = 0;                    // errno, or EPERM when refused
  std::vector<std::string> names;   // the names as found (or as given when missing)
  // Stays -1 on every error return, so it is valid only when error is 0.
  int parentFd = -1;                // the folder holding the last component (owned by the caller)
};

// Walks the folders of parts below rootFd without following symbolic links.
Walk walkBelow(int rootFd, const std::vector<std::string>& parts, bool createFolders) {
  Walk walk;
  Descriptor current(dup(rootFd));
  if (current.get() < 0) {
    walk.error = errno;
    return walk;
  }
  bool missing = false;
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    std::optional<std::string> found = missing ? std::nullopt : findEntryIgnoringCase(current.get(), parts[i]);
    if (!found) missing = true;
    const std::string name = found ? *found : parts[i];
    walk.names.push_back(name);
    if (found) {
      struct stat st {};
      if (fstatat(current.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        walk.error = errno;
        return walk;
      }
      if (S_ISLNK(st.st_mode)) {
        walk.error = EPERM;
        return walk;
      }
    }
    // The last component may be missing: the caller's open flags decide whether it is created.
    if (last) break;
    if (missing) {
      if (!createFolders) {
        walk.error = ENOENT;
        return walk;
      }
      // EEXIST means that something appeared under this name since the lookup; the open below then
      // decides whether it is a usable folder.
      if (mkdirat(current.get(), name.c_str(), 0755) != 0 && errno != EEXIST) {
        walk.error = errno;
        return walk;
      }
      missing = false;
    }
    // O_NOFOLLOW repeats the link check at the moment of opening, since the entry can change after
    // fstatat.
    const int next = openat(current.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      walk.error = errno == ELOOP ? EPERM : errno;
      return walk;
    }
    current.reset(next);
  }
  walk.parentFd = current.release();
  return walk;
}

}  // namespace

std::optional<std::string> confinePath(std::string_view root, std::string_view relative) {
  const auto parts = relativeComponents(relative);
  if (!parts) return std::nullopt;
  const std::string nativeRoot = toNativePath(root);
  if (nativeRoot.empty()) return std::nullopt;
  Descriptor rootFd(open(nativeRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (rootFd.get() < 0) return std::nullopt;
  // Folders are opened along the way (no creation) so that a link on a folder
  // that exists is caught; a missing folder ends the checks, nothing is below it.
  std::vector<std::string> names;
  {
    Descriptor current(dup(rootFd.get()));
    bool missing = false;
    for (size_t i = 0; i < parts->size() && current.get() >= 0; ++i) {
      std::optional<std::string> found = missing ? std::nullopt : findEntryIgnoringCase(current.get(), (*parts)[i]);
      if (!found) missing = true;
      const std::string name = found ? *found : (*parts)[i];
      names.push_back(name);
      if (missing) continue;
      struct stat st {};
      if (fstatat(current.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(st.st_mode)) {
        return std::nullopt;
      }
      if (i + 1 == parts->size()) break;
      if (!S_ISDIR(st.st_mode)) return std::nullopt;
      // openat runs before reset closes the old folder, so the descriptor it starts from is still
      // open.
      current.reset(openat(current.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (current.get() < 0) return std::nullopt;
    }
  }
  std::string result = nativeRoot;
  for (const std::string& name : names) result = joinPath(result, name);
  return result;
}

int openConfined(std::string_view root, std::string_view relative, int flags, unsigned mode, bool createFolders) {
  const auto parts = relativeComponents(relative);
  if (!parts) return -EPERM;
  const std::string nativeRoot = toNativePath(root);
  if (nativeRoot.empty()) return -ENOENT;
  Descriptor rootFd(open(nativeRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (rootFd.get() < 0) return -errno;
  Walk walk = walkBelow(rootFd.get(), *parts, createFolders);
  // Takes ownership before the error check so that each return closes the folder; -1 is ignored by
  // the destructor.
  Descriptor parent(walk.parentFd);
  if (walk.error != 0) return -walk.error;
  const int fd = openat(parent.get(), walk.names.back().c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
  // ELOOP from O_NOFOLLOW means that the last component is a link; it is reported as EPERM like
  // the links refused during the walk.
  if (fd < 0) return errno == ELOOP ? -EPERM : -errno;
  return fd;
}

}  // namespace plat
