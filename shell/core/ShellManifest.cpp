/*
 * Checks files against a signed manifest in the shell folder and loads a library only after it
 * passes. LoadShellManifest reads and verifies the manifest and caches the outcome; CheckShellFile
 * and LoadVerifiedModule compare a file with it. LoadVerifiedModule refuses everything until the
 * shell folder is set.
 */
#include "core/ShellManifest.h"

#include <mutex>

#include "core/ShellFolder.h"
#include "core/ShellLog.h"
#include "plat/fileio.h"
#include "plat/module.h"
#include "plat/path.h"

namespace shell {
namespace {

constexpr uint8_t kManifestKey[] = {
#include "ManifestKey.inc"
};

std::string Native(std::string_view path) { return plat::toNativePath(path); }

}  // namespace

std::span<const uint8_t> ManifestPublicKey() { return kManifestKey; }

bool ManifestKeyIsTestbeds() {
#ifdef ZEV_SHELL_MANIFEST_KEY_IS_TESTBEDS
  return true;
#else
  return false;
#endif
}

std::optional<FileManifest> LoadShellManifest() {
  // Checked once per version of the file: every install asks.
  static std::mutex mutex;
  static std::string cachedKey;
  static std::optional<FileManifest> cached;
  const std::string path = GetShellFolder() + kManifestFile;
  plat::FileInfo info;
  const bool present = plat::fileInfo(path, info) == 0 && !info.isDirectory;
  // Path, size and modified time together, for example "<path>|2048|1700000000": a change in any
  // of them makes the manifest be read and verified again, and a missing file has a key of its
  // own.
  const std::string key = present ? path + "|" + std::to_string(info.size) + "|" + std::to_string(info.modifiedTime)
                                  : path + "|missing";
  std::lock_guard<std::mutex> guard(mutex);
  if (key == cachedKey) return cached;
  // Stored before the outcome is known, so a failure is cached as well: it is logged once, and
  // later calls return the empty result until the key changes.
  cachedKey = key;
  cached.reset();
  std::string text;
  if (!present || plat::readWholeFile(path, text, FileManifest::kMaxBytes) != 0) {
    WriteShellLog("The file manifest is missing.");
    return cached;
  }
  cached = FileManifest::Verify(text, ManifestPublicKey());
  if (!cached) WriteShellLog("The file manifest is not validly signed.");
  return cached;
}

ManifestCheck CheckShellFile(std::string_view relativeName) {
  return CheckFileAgainst(LoadShellManifest(), relativeName, GetShellFolder() + std::string(relativeName));
}

plat::HMODULE LoadVerifiedModule(std::string_view name, std::string* why) {
  auto refuse = [&](const std::string& reason) -> plat::HMODULE {
    WriteShellLog("Not loading " + std::string(name) + ": " + reason + ".");
    if (why) *why = reason;
    return nullptr;
  };
  const std::string folder = GetShellFolder();
  if (folder.empty()) return refuse("no shell folder");
  // A bare name counts from the shell folder, like the files it installs.
  const std::string request = plat::lastSeparator(name) == std::string_view::npos ? folder + std::string(name)
                                                                                   : std::string(name);
  const std::string resolved = plat::resolveModulePath(request);
  if (resolved.empty()) return refuse("no such library");
  std::string root = Native(folder);
  // The closing separator keeps a sibling folder out: with root "/opt/zev/", the path
  // "/opt/zevold/a.so" does not begin with it.
  if (root.empty() || root.back() != '/') root += '/';
  // Downloaded code is trusted only from the shell folder and only as the
  // manifest lists it.
  if (resolved.compare(0, root.size(), root) != 0 || resolved.find("/../") != std::string::npos)
    return refuse("outside the shell folder");
  // With root "/opt/zev/", "/opt/zev/bin/a.so" gives "bin/a.so", the name to find in the manifest.
  // The check and the load both take the same resolved path.
  const std::string relative = resolved.substr(root.size());
  const ManifestCheck check = CheckFileAgainst(LoadShellManifest(), relative, resolved);
  if (check != ManifestCheck::kMatches) return refuse(ManifestCheckText(check));
  std::string error;
  plat::HMODULE module = plat::loadModule(resolved, &error);
  if (!module) return refuse(error.empty() ? "the library does not load" : error);
  return module;
}

}  // namespace shell
