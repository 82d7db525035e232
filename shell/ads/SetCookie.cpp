/*
 * Parses a set-cookie value into a Cookie and decides which hosts and paths a cookie covers.
 * ParseSetCookie checks size and control characters first, splits off the name=value pair, walks
 * the attributes and settles the domain last, against the lower-cased reply host. A refusal yields
 * nullopt rather than a half-filled cookie. DomainMatches compares exact characters, so its
 * arguments must already agree in case.
 */
#include "ads/SetCookie.h"

#include <algorithm>

namespace shell::ads {

namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool HasControlCharacters(std::string_view text) {
  // Taken as unsigned char so that bytes from 0x80 up do not turn negative and pass for control
  // characters.
  return std::any_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

bool IsIpAddress(std::string_view host) {
  if (host.find(':') != std::string_view::npos) return true;  // IPv6 text
  return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

}  // namespace

std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return lower;
}

bool DomainMatches(std::string_view host, std::string_view domain) {
  if (domain.empty()) return false;
  if (host == domain) return true;
  // For host ads.example.com and domain example.com the character at 15 - 11 - 1 = 3 is the dot,
  // so it matches; badexample.com has a d at 2 and does not.
  return host.size() > domain.size() && host.substr(host.size() - domain.size()) == domain &&
         host[host.size() - domain.size() - 1] == '.' && !IsIpAddress(host);
}

bool PathMatches(std::string_view requestPath, std::string_view cookiePath) {
  if (requestPath == cookiePath) return true;
  if (requestPath.size() <= cookiePath.size() || requestPath.substr(0, cookiePath.size()) != cookiePath) return false;
  // Cookie path /ads covers /ads/x, where index 4 is a slash, but not /adsx; /ads/ brings its own
  // slash and needs no further test.
  return cookiePath.back() == '/' || requestPath[cookiePath.size()] == '/';
}

std::optional<Cookie> ParseSetCookie(std::string_view value, std::string_view replyHost) {
  // The whole value may take 8192 bytes, which leaves room for attributes; the pair alone is held
  // to 4096 below.
  if (value.size() > 2 * kMaxCookieLength || HasControlCharacters(value)) return std::nullopt;
  const size_t semicolon = value.find(';');
  const std::string_view pair = Trim(value.substr(0, semicolon));
  const size_t equals = pair.find('=');
  if (equals == std::string_view::npos || Trim(pair.substr(0, equals)).empty()) return std::nullopt;
  if (pair.size() > kMaxCookieLength) return std::nullopt;

  std::string domainAttribute, pathAttribute;
  bool havePath = false;
  std::string_view attributes = semicolon == std::string_view::npos ? std::string_view() : value.substr(semicolon + 1);
  while (!attributes.empty()) {
    const size_t end = attributes.find(';');
    const std::string_view attribute = attributes.substr(0, end);
    attributes = end == std::string_view::npos ? std::string_view() : attributes.substr(end + 1);
    const size_t eq = attribute.find('=');
    const std::string name = LowerCase(Trim(attribute.substr(0, eq)));
    const std::string_view text = eq == std::string_view::npos ? std::string_view() : Trim(attribute.substr(eq + 1));
    if (name == "domain") {
      domainAttribute = LowerCase(text);
      if (!domainAttribute.empty() && domainAttribute.front() == '.') domainAttribute.erase(0, 1);
    } else if (name == "path") {
      // A later path replaces an earlier one even when it is unusable: /a followed by x ends with
      // the default /.
      havePath = !text.empty() && text.front() == '/';
      pathAttribute = havePath ? std::string(text) : std::string();
    }
  }

  Cookie cookie;
  cookie.text = std::string(pair);
  cookie.path = havePath ? pathAttribute : "/";
  const std::string host = LowerCase(replyHost);
  if (host.empty()) return std::nullopt;
  if (domainAttribute.empty()) {
    cookie.domain = host;
    cookie.hostOnly = true;
  } else if (domainAttribute == host) {
    cookie.domain = host;
    // A one-label host naming itself, such as localhost, stays host-only; example.com naming
    // itself also covers the hosts below it.
    cookie.hostOnly = domainAttribute.find('.') == std::string::npos;
  } else {
    // Another server's cookies are refused, and so is a domain of one label
    // (a top-level domain would give the cookie to every host under it).
    if (!DomainMatches(host, domainAttribute) || domainAttribute.find('.') == std::string::npos) return std::nullopt;
    cookie.domain = domainAttribute;
    cookie.hostOnly = false;
  }
  return cookie;
}

}  // namespace shell::ads
