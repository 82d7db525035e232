/*
 * Chooses a version reader by the last four characters of one path and applies it to another, so
 * the update script can test an installed file and its downloaded copy alike.
 */
#include "game/startup/UpdateFileVersion.h"

#include <strings.h>

#include <cstring>

#include "duvo/core/xCurrentFolder.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/media/SrfManager.h"
#include "game/startup/ReadFileVersion.h"

namespace {
enum class Kind { other, program, resource };

Kind kindOf(const char* path) {
  const size_t length = path ? std::strlen(path) : 0;
  // A null path counts as length 0 and stops here too; without this test the unsigned length - 4
  // would wrap, as 2 - 4 does for "ab".
  if (length < 4) return Kind::other;
  const char* extension = path + length - 4;
  if (strcasecmp(extension, ".exe") == 0) return Kind::program;
  if (strcasecmp(extension, ".srf") == 0) return Kind::resource;
  return Kind::other;
}
}  // namespace

bool HasVersionKind(const char* path) { return kindOf(path) != Kind::other; }

bool GetUpdateFileVersion(const char* kindPath, const char* readPath, VersionNumber& version) {
  switch (kindOf(kindPath)) {
    case Kind::program: {
      int major = 0, minor = 0, build = 0, revision = 0;
      const xString native = xResolvePath(readPath);
      if (!ReadFileVersion(native.c_str(), &major, &minor, &build, &revision, nullptr, 0, nullptr, 0, nullptr, 0))
        return false;
      // Reached only after a successful read, so a failed one leaves the caller's version
      // untouched.
      version.Set(major, minor, build, revision);
      return true;
    }
    case Kind::resource:
      return GetSrfVersion(readPath, version);
    default:
      xSetErrorSubject(kindPath ? kindPath : "");
      xThrow(ERR_FILE_VERSION);
      return false;
  }
}
