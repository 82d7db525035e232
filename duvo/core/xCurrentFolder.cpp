/*
 * Keeps one folder in a static buffer and turns relative names into paths below it. xResolvePath
 * passes rooted paths through and joins the rest onto xGetCurrentFolder, which asks for the
 * process's folder while the stored one is empty.
 */
#include "duvo/core/xCurrentFolder.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "duvo/core/xAllocator.h"
#include "plat/path.h"

namespace {
char libraryFolder[kMaxFolderPath];
char processFolder[kMaxFolderPath];
}  // namespace

void xSetCurrentFolder(const char* folder) {
  std::snprintf(libraryFolder, sizeof libraryFolder, "%s", folder ? folder : "");
}

const char* xGetCurrentFolder() {
  if (libraryFolder[0] != '\0') return libraryFolder;
  // Refilled on each such call, so text behind a pointer returned earlier can change.
  std::snprintf(processFolder, sizeof processFolder, "%s", plat::currentFolder().c_str());
  return processFolder;
}

void xFolderOfPath(const char* path, char* buffer, size_t size) {
  if (!buffer || size == 0) return;
  buffer[0] = '\0';
  if (!path) return;
  const char* cut = nullptr;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/') cut = p;
  if (!cut) return;
  // For "C:/games/a.dat" the last separator is at 8, so "C:/games" is copied without it.
  size_t n = static_cast<size_t>(cut - path);
  if (n >= size) n = size - 1;
  std::memcpy(buffer, path, n);
  buffer[n] = '\0';
}


bool xIsRootedPath(const char* path) {
  if (!path || !path[0]) return false;
  return path[0] == '\\' || path[0] == '/' || path[1] == ':';
}

xString xResolvePath(const char* path) {
  if (!path || !path[0]) return xString();
  if (xIsRootedPath(path)) return path;
  xString resolved = xGetCurrentFolder();
  if (resolved.empty() || (resolved.back() != '/' && resolved.back() != '\\')) resolved += '/';
  return resolved + path;
}
