/*
 * Byte-level helpers for address text, without state.
 */
#include "html/UrlText.h"

namespace html {

std::string EncodeUnsafe(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    // A space becomes "%20" and byte 0xE9 "%E9". Encoding a result again changes nothing, since
    // its bytes all pass.
    if (c <= 0x20 || c >= 0x7F) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string WithoutQuery(const std::string& url) { return url.substr(0, url.find('?')); }

}  // namespace html
