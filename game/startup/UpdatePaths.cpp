#include "game/startup/UpdatePaths.h"

#include <cstring>

#include "duvo/io/xFile.h"

namespace {
bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }
bool isSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }
}  // namespace

bool MakeClientFileSpec(const xFileSpec& programSpec, const char* clientPath, xFileSpec& out) {
  // Names come from a downloaded script: each component is checked so that
  // no name can leave the program's folder.
  if (clientPath == nullptr || clientPath[0] == '\0' || isSeparator(clientPath[0])) return false;
  const size_t length = std::strlen(clientPath);
  if (length >= kFileSpecSize) return false;
  size_t start = 0;
  for (size_t i = 0; i <= length; ++i) {
    if (i < length && isControl(static_cast<unsigned char>(clientPath[i]))) return false;
    if (i < length && !isSeparator(clientPath[i])) continue;
    const size_t part = i - start;
    if (part == 0) return false;
    if (part == 2 && clientPath[start] == '.' && clientPath[start + 1] == '.') return false;
    start = i + 1;
  }
  xFileSpec folder = programSpec;
  xFileChangeFileSpec(folder, "");
  out = programSpec;
  xFileChangeFileSpec(out, clientPath);
  // A path record cuts what does not fit: a cut name would be another file.
  return std::strlen(out.path) == std::strlen(folder.path) + length;
}

bool MakeDownloadFileSpec(const xFileSpec& spec, xFileSpec& out) {
  const size_t length = std::strlen(spec.path);
  if (length + 4 >= kFileSpecSize) return false;
  out = spec;
  std::memcpy(out.path + length, ".upd", 5);
  return true;
}

bool IsVersionFolderUsable(const char* folder) {
  if (folder == nullptr || folder[0] == '\0') return false;
  for (const char* p = folder; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c == ' ' || isControl(c)) return false;
  }
  return true;
}
