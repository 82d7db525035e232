/*
 * Stores byte strings in an INI file as pairs of hex digits and reads them back. Both directions
 * send the file name through xResolvePath, so a relative name is found below the library's folder.
 */
#include "duvo/core/xHexProfile.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "duvo/core/xCurrentFolder.h"
#include "plat/profile.h"

namespace {
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
}  // namespace

uint32_t xReadHexProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                               size_t size, const char* file) {
  if (!buffer || size == 0) return 0;
  const char* fallback = defaultValue ? defaultValue : "";
  char value[255];
  uint32_t length =
      plat::getPrivateProfileString(section, key, fallback, value, sizeof value, xResolvePath(file).c_str());
  // The default is plain text, not hex, so a value equal to it must skip the decoding.
  if (strcasecmp(value, fallback) == 0) {
    std::snprintf(buffer, size, "%s", fallback);
    return length;
  }
  size_t out = 0;
  // Stops at a lone last digit: "4A6" gives the single byte 0x4A. A buffer of 3 takes two bytes
  // and the terminator.
  for (size_t i = 0; value[i] != '\0' && value[i + 1] != '\0' && out + 2 <= size; i += 2) {
    int high = hexDigit(value[i]);
    int low = hexDigit(value[i + 1]);
    if (high < 0 || low < 0) break;
    buffer[out++] = static_cast<char>(high * 16 + low);
  }
  buffer[out] = '\0';
  return length;
}

int xWriteHexProfileString(const char* section, const char* key, const char* bytes, const char* file) {
  static const char kDigits[] = "0123456789ABCDEF";
  // 126 bytes make 252 digits and a terminator, which fits the 255-byte buffer of the reader.
  char text[126 * 2 + 1];
  size_t n = 0;
  for (size_t i = 0; bytes && bytes[i] != '\0' && i < 126; ++i) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    text[n++] = kDigits[b >> 4];
    text[n++] = kDigits[b & 15];
  }
  text[n] = '\0';
  return plat::writePrivateProfileString(section, key, text, xResolvePath(file).c_str());
}
