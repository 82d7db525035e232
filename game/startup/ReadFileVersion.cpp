/*
 * Looks up a file's version record and copies its numbers and three texts into the caller's
 * optional outputs.
 */
#include "game/startup/ReadFileVersion.h"

#include <cstdio>
#include <string>

#include "duvo/core/xAllocator.h"
#include "plat/version.h"

namespace {
void copyValue(const plat::VersionInfo* info, const char* name, char* buffer, size_t size) {
  if (!buffer || size == 0) return;
  // Emptied first, so a missing record or a missing value leaves an empty text.
  buffer[0] = '\0';
  if (!info) return;
  xString path = xString("\\StringFileInfo\\040904b0\\") + name;
  auto value = info->queryValue(path);
  // The precision limits the read to the value's own length, so it needs no terminator.
  if (value) std::snprintf(buffer, size, "%.*s", static_cast<int>(value->size()), value->data());
}
}  // namespace

int ReadFileVersion(const char* path, int* major, int* minor, int* build, int* revision, char* description,
                    size_t descriptionSize, char* comments, size_t commentsSize, char* specialBuild,
                    size_t specialBuildSize) {
  // Zeroed before the lookup, so a failure leaves no old numbers behind.
  if (major) *major = 0;
  if (minor) *minor = 0;
  if (build) *build = 0;
  if (revision) *revision = 0;
  // A null path becomes an empty name; a longer one is cut to 260 characters.
  xString name = path ? xString(path).substr(0, 260) : xString();
  plat::VersionReadResult result = plat::readVersionInfo(name);
  // Points into result, which has to stay in scope while info is used.
  const plat::VersionInfo* info = result.status == plat::VersionStatus::Found ? &result.info : nullptr;
  if (info) {
    if (major) *major = info->fileMajor();
    if (minor) *minor = info->fileMinor();
    if (build) *build = info->fileBuild();
    if (revision) *revision = info->fileRevision();
  }
  copyValue(info, "FileDescription", description, descriptionSize);
  copyValue(info, "Comments", comments, commentsSize);
  copyValue(info, "SpecialBuild", specialBuild, specialBuildSize);
  return info ? 1 : 0;
}
