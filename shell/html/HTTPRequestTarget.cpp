/*
 * Turns the caller's host and path texts into checked values or nullopt, so a caller must test the
 * result before using it.
 */
#include "html/HTTPRequestTarget.h"

#include "html/UrlText.h"

namespace html {
namespace {

bool IsHostNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == '_';
}

}  // namespace

std::optional<HTTPRequestHost> ParseRequestHost(const std::string& host) {
  if (host.empty() || host.size() > kMaxRequestHostLength) return std::nullopt;
  HTTPRequestHost result;
  size_t colon = host.find(':');
  // Without a colon the whole text is the name. Only the first colon splits, so a second one lands
  // among the digits and is refused there.
  result.name = host.substr(0, colon);
  if (result.name.empty()) return std::nullopt;
  for (char c : result.name)
    if (!IsHostNameChar(c)) return std::nullopt;
  if (colon != std::string::npos) {
    std::string digits = host.substr(colon + 1);
    // Five digits at most keep the sum well inside 32 bits: 99999 is computed correctly, then
    // refused by the range test. Leading zeros pass, so "00080" gives 80.
    if (digits.empty() || digits.size() > 5) return std::nullopt;
    uint32_t port = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      port = port * 10 + static_cast<uint32_t>(c - '0');
    }
    if (port == 0 || port > 65535) return std::nullopt;
    result.port = static_cast<uint16_t>(port);
  }
  return result;
}

std::optional<std::string> EncodeRequestPath(const std::string& path) {
  if (path.empty() || path[0] != '/') return std::nullopt;
  // Each byte grows to at most three: a path over the limit cannot shrink under it.
  if (path.size() > kMaxRequestPathLength) return std::nullopt;
  std::string encoded = EncodeUnsafe(path);
  // Tested again because encoding can lengthen the text: 2000 raw bytes pass above, but one of
  // them growing to three makes 2002.
  if (encoded.size() > kMaxRequestPathLength) return std::nullopt;
  return encoded;
}

}  // namespace html
