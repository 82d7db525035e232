/*
 * Keeps one process-wide folder string behind a mutex; readers get their own copy, with the
 * separator added on reading, so a later set never changes text already handed out.
 */
#include "core/ShellFolder.h"

#include <mutex>

#include "core/ShellPaths.h"

namespace shell {
namespace {

std::mutex& FolderLock() {
  static std::mutex lock;
  return lock;
}

std::string& FolderText() {
  static std::string folder;
  return folder;
}

}  // namespace

void SetShellFolder(std::string_view folder) {
  std::lock_guard guard(FolderLock());
  FolderText() = folder;
}

std::string GetShellFolder() {
  std::lock_guard guard(FolderLock());
  return WithTrailingSeparator(FolderText());
}

std::string GetAdCacheFolder() { return GetShellFolder() + "AdCache"; }

}  // namespace shell
