/*
 * Lends a cached tree of each registry root to a caller's function and keeps that tree in step
 * with its file. An access takes the process mutex, then, if the folder exists or can be made, the
 * flock, and refresh reloads the tree where needed before the body runs. Changes are written back
 * before either lock is released. The mutex is not recursive, so a body must not call read or
 * modify, nor keep pointers into the tree, which a later reload replaces.
 */
#include "settings/registry_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <optional>

#include "files/file_stamp.h"
#include "files/private_folder.h"
#include "plat/fileio.h"
#include "plat/path.h"
#include "plat/registry.h"
#include "plat/trace.h"

namespace plat {
namespace {

struct RootState {
  bool loaded = false;
  std::string file;  // the file the tree was read from
  std::optional<FileStamp> stamp;
  // While set, a matching stamp is not enough to reuse the tree: the next refresh reads the file
  // again.
  bool recent = false;
  bool corrupt = false;
  RegistryNode tree;
};

std::mutex& storeLock() {
  static std::mutex lock;
  return lock;
}

RootState& state(RegistryRoot root) {
  static RootState machine;
  static RootState user;
  return root == RegistryRoot::machine ? machine : user;
}

std::string registryFolder() { return zevHome() + "/registry"; }

// An flock held for the length of one access; none when the folder is missing.
class FolderLock {
 public:
  FolderLock(const std::string& folder, int operation) {
    // The lock has its own file because the data file may be renamed aside. O_CLOEXEC keeps a
    // started program from inheriting the descriptor, which would prolong the flock.
    fd_ = ::open((folder + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    while (::flock(fd_, operation) != 0 && errno == EINTR) {
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing drops the flock
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

void refresh(RootState& root, const std::string& file) {
  if (root.file != file) root.loaded = false;
  const std::optional<FileStamp> now = FileStamp::ofPath(file);
  if (!now) {
    // A missing file is a valid empty root. Resetting the whole state also clears corrupt, so the
    // next write has nothing to set aside.
    root = RootState{};
    root.loaded = true;
    root.file = file;
    return;
  }
  if (root.loaded && root.stamp == now && !root.recent) return;
  std::string bytes;
  const FileError error = readWholeFile(file, bytes, registry_limits::kMaxFileSize);
  root.tree = RegistryNode{};
  root.corrupt = false;
  root.file = file;
  root.loaded = true;
  root.stamp = FileStamp::ofPath(file);
  root.recent = root.stamp && root.stamp->isRecent();
  if (error != 0) {
    // Unreadable: read as empty, and kept aside before it is next written.
    root.corrupt = error == EFBIG;
    debugTracef("registry: cannot read %s (error %d); read as empty", file.c_str(), error);
    return;
  }
  std::string problem;
  std::optional<RegistryNode> parsed = parseRegistry(bytes, &problem);
  if (!parsed) {
    root.corrupt = true;
    debugTracef("registry: %s is damaged (%s); read as empty, kept as .bad when next written", file.c_str(),
                problem.c_str());
    return;
  }
  root.tree = std::move(*parsed);
}

}  // namespace

RegistryStore& RegistryStore::instance() {
  static RegistryStore store;
  return store;
}

std::string RegistryStore::filePath(RegistryRoot root) {
  return registryFolder() + (root == RegistryRoot::machine ? "/machine.reg" : "/user.reg");
}

LONG RegistryStore::read(RegistryRoot root, const std::function<LONG(const RegistryNode&)>& body) {
  std::lock_guard guard(storeLock());
  const std::string folder = registryFolder();
  struct stat st {};
  // Reading does not create the folder: without one, the body gets an empty tree and no flock is
  // taken.
  if (::stat(folder.c_str(), &st) != 0) {
    const RegistryNode empty;
    return body(empty);
  }
  FolderLock lock(folder, LOCK_SH);
  RootState& current = state(root);
  refresh(current, filePath(root));
  return body(current.tree);
}

LONG RegistryStore::modify(RegistryRoot root, const std::function<LONG(RegistryNode&, bool& changed)>& body) {
  std::lock_guard guard(storeLock());
  const std::string folder = registryFolder();
  // The registry holds per-user secrets (remembered passwords): private folder.
  if (ensurePrivateFolder(folder) != 0) return ERROR_WRITE_FAULT;
  FolderLock lock(folder, LOCK_EX);
  if (!lock.held()) return ERROR_WRITE_FAULT;
  RootState& current = state(root);
  const std::string file = filePath(root);
  refresh(current, file);
  bool changed = false;
  const LONG result = body(current.tree, changed);
  if (result != ERROR_SUCCESS || !changed) {
    // The body must set changed even when it fails after an edit; otherwise the edit can stay in
    // the cached tree without being in the file.
    if (changed) current.loaded = false;  // a half-made change is dropped by reloading
    return result;
  }
  // This has to come before the write, which would otherwise replace the damaged content.
  if (current.corrupt) {
    const std::string aside = file + ".bad";
    if (::rename(file.c_str(), aside.c_str()) == 0) debugTracef("registry: damaged file kept as %s", aside.c_str());
  }
  if (writeWholeFileAtomically(file, serializeRegistry(current.tree), 0600) != 0) {
    // The tree in memory now holds a change the file lacks, so the next access must reload.
    current.loaded = false;
    return ERROR_WRITE_FAULT;
  }
  current.corrupt = false;
  current.stamp = FileStamp::ofPath(file);
  // Makes the next access reread the file despite the equal stamp; refresh then sets the flag anew
  // from the stamp.
  current.recent = true;
  return ERROR_SUCCESS;
}

}  // namespace plat
