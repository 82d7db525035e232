/*
 * Splits server text at its last colon into host and decimal port.
 */
#include "ServerAddress.h"

#include <cctype>

namespace zevauth {

ServerAddress ServerAddress::Parse(const std::string& text) {
  ServerAddress address;
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos) {
    address.host = text;
    address.port = 80;
    return address;
  }
  address.host = text.substr(0, colon);
  int port = 0;
  for (size_t i = colon + 1; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    port = port * 10 + (text[i] - '0');
    // Checked after each digit, so port cannot overflow int: 65536 becomes 0, while "host:80x"
    // stops at the x and gives 80.
    if (port > 65535) {
      port = 0;
      break;
    }
  }
  address.port = port;
  return address;
}

}  // namespace zevauth
