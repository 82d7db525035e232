#include "duvo/io/FileHelpers.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "duvo/core/xAllocator.h"
#include "duvo/core/xCurrentFolder.h"
#include "plat/fileio.h"

namespace {

constexpr size_t kPathLimit = 255;

xString bounded(const char* path) { return xString(path ? path : "", path ? strnlen(path, kPathLimit) : 0); }

// The file a path names, resolved like every relative name of the library.
xString onDisk(const char* path) { return xResolvePath(bounded(path).c_str()); }

// Length of the folder part, separator included: the last "\" or "/", or
// else the last ":"; 0 when there is none.
size_t folderLength(const xString& path) {
  size_t sep = path.find_last_of("\\/");
  if (sep == xString::npos) sep = path.find_last_of(':');
  return sep == xString::npos ? 0 : sep + 1;
}

}  // namespace

int FileExists(const char* path) { return plat::fileExists(onDisk(path)) ? 1 : 0; }

int FileRemove(const char* path) { return plat::deleteFile(onDisk(path)) == 0 ? 1 : 0; }

int FileRename(const char* oldPath, const char* newPath) {
  return plat::renameNoReplace(onDisk(oldPath), onDisk(newPath)) == 0 ? 1 : 0;
}

int SameFolder(const char* a, const char* b) {
  xString pa = bounded(a), pb = bounded(b);
  size_t la = folderLength(pa), lb = folderLength(pb);
  // The separator itself is left out, so "\" and "/" compare alike.
  if (la) --la;
  if (lb) --lb;
  return la == lb && strncasecmp(pa.c_str(), pb.c_str(), la) == 0 ? 1 : 0;
}

const char* TempFilePathBeside(const char* path) {
  static char shared[kPathLimit + 16];
  xString p = bounded(path);
  xString result = p.substr(0, folderLength(p)) + "TempFile.tmp";
  memcpy(shared, result.c_str(), result.size() + 1);
  return shared;
}
