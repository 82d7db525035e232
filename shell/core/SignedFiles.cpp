/*
 * Decides from a file's name, and from the run bit of its installed copy, whether the manifest
 * must vouch for it. Names are compared as FileManifest::NameKey forms, so both sides go through
 * the same normalising.
 */
#include "core/SignedFiles.h"

#include <sys/stat.h>

#include <string>

#include "core/FileManifest.h"
#include "core/ShellIni.h"
#include "core/ShellManifest.h"
#include "core/ShellPaths.h"
#include "core/ShellSelfUpdate.h"
#include "plat/path.h"

namespace shell {
namespace {

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Expects a NameKey form: the tests are case-sensitive and know only "/" as separator.
bool IsLibraryName(const std::string& key) {
  if (EndsWith(key, ".dll") || EndsWith(key, ".so")) return true;
  // A versioned shared object: "name.so.1".
  const size_t so = key.rfind(".so.");
  // "libx.so.1" is a library; "a.so.d/readme" is not, because a "/" follows the match.
  return so != std::string::npos && key.find('/', so) == std::string::npos;
}

// A run bit for owner, group or others is enough. When stat fails, as for a file not yet
// installed, the answer is false and the name alone decides.
bool HasRunBit(std::string_view localPath) {
  struct stat info {};
  return ::stat(plat::toNativePath(localPath).c_str(), &info) == 0 && (info.st_mode & 0111) != 0;
}

}  // namespace

bool IsManifestName(std::string_view relativeName) {
  return FileManifest::NameKey(relativeName) == FileManifest::NameKey(kManifestFile);
}

bool MustBeSigned(std::string_view relativeName, std::string_view localPath) {
  const std::string key = FileManifest::NameKey(relativeName);
  const std::string program = FileNameOf(plat::programPath());
  // The program's name is taken from its path at run time, so a renamed program is still covered.
  // The compressed form of "ShellUpdate" is "ShellUpdat_".
  for (const std::string& name : {program, CompressedProgramName(program), std::string(kShellUpdaterProgram),
                                  CompressedProgramName(kShellUpdaterProgram), std::string(kShellIniFile)})
    if (!name.empty() && key == FileManifest::NameKey(name)) return true;
  return IsManifestName(relativeName) || IsLibraryName(key) || HasRunBit(localPath);
}

}  // namespace shell
