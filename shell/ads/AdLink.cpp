/*
 * Checks and splits addresses from ad replies before they become a connection target, a request
 * line or a link. SplitAdAddress passes both halves of its result through the host and path
 * checks, so a returned AdTarget has met both. AddressText joins the parts again, and
 * PathOfRequest shortens a path for cookie matching.
 */
#include "ads/AdLink.h"

#include "core/HttpUrl.h"
#include "plat/spawn.h"

namespace shell::ads {

bool IsSafeHostName(std::string_view host) {
  // The connection manager holds host names of fewer than 80 characters.
  if (host.empty() || host.size() >= 80) return false;
  for (char c : host) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '.' || c == '_';
    if (!ok) return false;
  }
  return true;
}

bool IsSafeRequestPath(std::string_view path) {
  if (path.empty() || path.size() > kMaxRequestPathLength) return false;
  // Read as unsigned, bytes from 0x80 up pass; as negative signed values they would be refused as
  // control characters.
  for (unsigned char c : path)
    if (c <= 0x20 || c == 0x7F) return false;
  return true;
}

std::optional<AdTarget> SplitAdAddress(std::string_view address, const ServerAddress& current) {
  AdTarget target;
  if (!address.empty() && (address.front() == '/' || address.front() == '\\')) {
    target.server = current;
    target.path = std::string(address);
  } else {
    std::string host, path;
    int port = 80;
    if (!shell::SplitHttpURL(address, host, path, port)) return std::nullopt;
    if (port <= 0) return std::nullopt;
    target.server.host = host;
    target.server.port = port;
    target.path = path;
  }
  if (!IsSafeHostName(target.server.host) || !IsSafeRequestPath(target.path)) return std::nullopt;
  return target;
}

bool IsWebLink(std::string_view link) { return plat::isOpenableLink(link); }

std::string AddressText(const ServerAddress& server, std::string_view path) {
  std::string text = "http://" + server.host;
  if (server.port != 80) text += ":" + std::to_string(server.port);
  return text + std::string(path);
}

std::string_view PathOfRequest(std::string_view requestPath) {
  const size_t end = requestPath.find_first_of("?#");
  // For "/ad?id=7" the end is 3 and "/ad" remains; without a query, npos keeps the whole text.
  std::string_view path = requestPath.substr(0, end);
  return path.empty() ? std::string_view("/") : path;
}

}  // namespace shell::ads
