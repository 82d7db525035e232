/*
 * Finds the process's current folder and program file, and works out the home and drive folders
 * that other paths build on. Environment variables take precedence over defaults: driveRoot falls
 * back to a folder below zevHome, which falls back to one below homeFolder. driveRoot also creates
 * its folder, remembering under a lock which one was made last.
 */
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "files/private_folder.h"
#include "plat/path.h"

namespace plat {
namespace {

std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string homeFolder() {
  std::string home = environmentValue("HOME");
  if (!home.empty()) return home;
  if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_dir) return entry->pw_dir;
  return "/";
}

std::string withoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string currentFolder() {
  std::string buffer(256, '\0');
  for (;;) {
    if (getcwd(buffer.data(), buffer.size())) return withoutTrailingSlash(buffer.c_str());
    // ERANGE means the buffer is too small; it doubles from 256 bytes, and the last size tried is
    // 2 MiB.
    if (errno != ERANGE || buffer.size() > (1u << 20)) return {};
    buffer.resize(buffer.size() * 2);
  }
}

int setCurrentFolder(std::string_view path) {
  const std::string native = toNativePath(path);
  if (native.empty()) return ENOENT;
  return chdir(native.c_str()) == 0 ? 0 : errno;
}

std::string programPath() {
  std::string buffer(512, '\0');
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    // readlink neither terminates the text nor reports truncation, so a completely filled buffer
    // may hold a cut path and is retried at twice the size.
    if (static_cast<size_t>(n) < buffer.size()) return buffer.substr(0, static_cast<size_t>(n));
    if (buffer.size() > (1u << 16)) return {};
    buffer.resize(buffer.size() * 2);
  }
}

std::string programFolder() {
  const std::string path = programPath();
  const size_t at = path.rfind('/');
  if (at == std::string::npos) return {};
  return at == 0 ? std::string("/") : path.substr(0, at);
}

std::string zevHome() {
  std::string home = environmentValue("ZEV_HOME");
  if (!home.empty()) return withoutTrailingSlash(home);
  // XDG says a relative value is to be ignored.
  std::string config = environmentValue("XDG_CONFIG_HOME");
  if (!config.empty() && config.front() == '/') return withoutTrailingSlash(config) + "/zev";
  return withoutTrailingSlash(homeFolder()) + "/.config/zev";
}

std::string driveRoot() {
  std::string root = environmentValue("ZEV_DRIVE_ROOT");
  root = root.empty() ? zevHome() + "/drive" : withoutTrailingSlash(root);
  // Remember the last folder made so that translating many paths costs no
  // extra system calls.
  static std::mutex lock;
  static std::string made;
  std::lock_guard guard(lock);
  // A failed creation leaves made unchanged, so the next call tries again; the path is returned
  // either way.
  if (made != root) {
    if (makeFolderChain(root, 0700) == 0) made = root;
  }
  return root;
}

}  // namespace plat
