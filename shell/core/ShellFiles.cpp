#include "core/ShellFiles.h"

#include <atomic>
#include <cstdio>

#include "core/ShellPaths.h"
#include "plat/fileio.h"
#include "plat/path.h"
#include "plat/tempdir.h"
#include "plat/trace.h"

namespace shell {
namespace {

std::string WithoutTrailingSeparators(std::string text) {
  while (text.size() > 1 && (text.back() == '/' || text.back() == '\\')) text.pop_back();
  return text;
}

}  // namespace

bool ShellFileExists(std::string_view path) { return !path.empty() && plat::fileExists(path); }

// Reports whether the folder is really there afterwards, so a caller never
// goes on to write into a folder that could not be made.
bool CreateFolderForFile(std::string_view path) {
  const std::string folder = DirectoryOf(path);
  if (folder.empty()) return false;
  if (plat::folderExists(folder)) return true;
  const plat::FileError error = plat::createFolders(folder);
  if (error != 0) plat::debugTracef("shell: cannot create the folder of a file (error %d)", error);
  return plat::folderExists(folder);
}

std::string GetCurrentFolder() { return WithTrailingSeparator(plat::currentFolder()); }

std::string GetTempFolder() {
  const std::string temp = plat::tempFolder();
  if (temp.empty() || !plat::folderExists(temp) ||
      WithoutTrailingSeparators(temp) == WithoutTrailingSeparators(plat::currentFolder())) {
    return "c:\\";
  }
  return WithTrailingSeparator(temp);
}

std::string GetTempPrefix() { return "ZEV"; }

// Temporary files are created here, not only named: a name chosen ahead in a
// shared folder could be taken over by another user before the download
// opens it.
std::string MakeTempFileName(std::string_view folder, std::string_view name) {
  static std::atomic<unsigned> counter{0};
  const unsigned number = ++counter;
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "%s%X", GetTempPrefix().c_str(), number & 0xFFFFu);
  const std::string extension = ExtensionOf(name);
  const std::string suffix = extension.empty() ? std::string() : "." + extension;
  plat::File file;
  std::string path;
  const std::string where = folder.empty() ? GetTempFolder() : std::string(folder);
  const plat::FileError error = plat::createTempFile(where, prefix, suffix, file, path);
  if (error != 0) {
    plat::debugTracef("shell: cannot create a temporary file (error %d)", error);
    return {};
  }
  return path;
}

}  // namespace shell
