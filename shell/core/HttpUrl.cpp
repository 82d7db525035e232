#include "core/HttpUrl.h"

#include <algorithm>

#include "core/TextConversions.h"

namespace shell {

bool SplitHttpURL(std::string_view url, std::string& host, std::string& path, int& port) {
  host.clear();
  path.clear();
  std::string copy(url);
  std::replace(copy.begin(), copy.end(), '\\', '/');
  if (!copy.empty() && copy[0] == '/') {
    path = url;
    return true;
  }
  // The scheme must begin the address: "http://" found further on would put
  // the host at the wrong place.
  constexpr std::string_view kScheme = "http://";
  if (FindNoCase(copy, kScheme) != 0) return false;
  const size_t slash = copy.find('/', kScheme.size());
  if (slash == std::string::npos) return false;
  std::string hostPart = copy.substr(kScheme.size(), slash - kScheme.size());
  int hostPort = 80;
  const size_t colon = hostPart.rfind(':');
  if (colon != std::string::npos) {
    // atoi's reading (leading digits), held to the port range instead of overflowing.
    long value = 0;
    size_t i = colon + 1;
    while (i < hostPart.size() && hostPart[i] >= '0' && hostPart[i] <= '9' && value <= 65535) {
      value = value * 10 + (hostPart[i++] - '0');
    }
    if (value > 65535) return false;
    hostPort = static_cast<int>(value);
    hostPart.resize(colon);
  }
  if (hostPart.empty()) return false;
  host = hostPart;
  port = hostPort;
  path = std::string(url.substr(slash));
  return true;
}

}  // namespace shell
