/*
 * Reads and writes settings as text through the profile calls, building the file's path anew for
 * each access. The QVT functions only supply their section name to the general ones, and integers
 * are formatted as text before they are written.
 */
#include "duvo/core/xVasketIni.h"

#include <cstdio>
#include <cstdlib>

#include "duvo/core/xCurrentFolder.h"
#include "plat/profile.h"

namespace {
constexpr const char* kQvtSection = "QVT";
}

void xVasketIniPath(char* buffer, size_t size) {
  if (!buffer || size == 0) return;
  std::snprintf(buffer, size, "%s", xResolvePath("vasket.ini").c_str());
}

uint32_t xVasketGetString(const char* section, const char* key, const char* defaultValue, char* buffer, size_t size) {
  char path[kMaxFolderPath + 16];
  xVasketIniPath(path, sizeof path);
  // A null default is passed on as an empty text.
  return plat::getPrivateProfileString(section, key, defaultValue ? defaultValue : "", buffer,
                                       static_cast<plat::DWORD>(size), path);
}

uint32_t xVasketGetInt(const char* section, const char* key, int defaultValue) {
  char path[kMaxFolderPath + 16];
  xVasketIniPath(path, sizeof path);
  return plat::getPrivateProfileInt(section, key, defaultValue, path);
}

int xVasketWriteString(const char* section, const char* key, const char* value) {
  char path[kMaxFolderPath + 16];
  xVasketIniPath(path, sizeof path);
  return plat::writePrivateProfileString(section, key, value, path);
}

int xVasketWriteInt(const char* section, const char* key, int32_t value) {
  // Sixteen bytes hold the longest 32-bit value, "-2147483648", which is 11 characters and a
  // terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
  return xVasketWriteString(section, key, text);
}

uint32_t xQVTGetString(const char* key, char* buffer, size_t size, const char* defaultValue) {
  return xVasketGetString(kQvtSection, key, defaultValue, buffer, size);
}

int xQVTWriteString(const char* key, const char* value) { return xVasketWriteString(kQvtSection, key, value); }

int32_t xQVTGetLong(const char* key, int32_t defaultValue) {
  char defaultText[16];
  std::snprintf(defaultText, sizeof defaultText, "%ld", static_cast<long>(defaultValue));
  char text[11];
  xQVTGetString(key, text, sizeof text, defaultText);
  // atol gives 0 for text that does not begin with a number, so such a setting reads as 0 and not
  // as the default.
  return static_cast<int32_t>(std::atol(text));
}

int xQVTWriteLong(const char* key, int32_t value) { return xVasketWriteInt(kQvtSection, key, value); }
