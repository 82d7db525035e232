/*
 * Reads and writes INI values by handing each request to the platform's private-profile calls,
 * with the spec's path first resolved by xResolvePath against the library's current folder, as the
 * file layer does for its own files.
 */
#include "duvo/io/xFileProfile.h"

#include "duvo/core/xCurrentFolder.h"
#include "plat/profile.h"

uint32_t xFileGetProfileString(const xFileSpec& spec, const char* section, const char* key, const char* defaultValue,
                               char* buffer, uint32_t size) {
  // With no room even for a terminator nothing is looked up, and 0 is returned as for an empty
  // value.
  if (!buffer || size == 0) return 0;
  return plat::getPrivateProfileString(section, key, defaultValue, buffer, size, xResolvePath(spec.path).c_str());
}

int16_t xFileWriteProfileString(const xFileSpec& spec, const char* section, const char* key, const char* value) {
  return plat::writePrivateProfileString(section, key, value, xResolvePath(spec.path).c_str()) ? 1 : 0;
}

uint32_t IniReadString(const xFileSpec& spec, const char* section, const char* key, const char* defaultValue,
                       char* buffer, uint32_t size) {
  return xFileGetProfileString(spec, section, key, defaultValue, buffer, size);
}

int32_t IniReadInt(const xFileSpec& spec, const char* section, const char* key, int32_t defaultValue) {
  return static_cast<int32_t>(plat::getPrivateProfileInt(section, key, defaultValue, xResolvePath(spec.path).c_str()));
}
