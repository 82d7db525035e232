#pragma once
// Reading a set-cookie value of an ad reply into the cookie it sets, by the
// rules browsers use (RFC 6265, section 5.2 and 5.3):
// - the cookie is the name=value pair before the first ";" (trimmed); a pair
//   without "=" or with an empty name sets nothing;
// - without a Domain attribute the cookie is host-only: it goes back to the
//   replying host alone; with one (a leading "." dropped, lower case) it goes
//   to that domain and every host below it, and it is refused unless the
//   replying host is that domain or lies below it. A one-label domain other
//   than the host itself is refused (no public suffix is a cookie domain);
// - without a Path attribute (or with one not beginning with "/") the path
//   is "/", so the cookie goes with every request to its hosts;
// - a cookie with control characters or longer than kMaxCookieLength is
//   refused: it is written into the headers of later requests.
// Attribute names are matched without regard to case; when one appears more
// than once, the last counts.

#include <optional>
#include <string>
#include <string_view>

namespace shell::ads {

constexpr size_t kMaxCookieLength = 4096;

struct Cookie {
  std::string domain;  // lower case, no leading "."
  std::string path;    // begins with "/"
  bool hostOnly = true;
  std::string text;    // the name=value pair sent back
};

// The cookie a set-cookie value sets for a reply from replyHost; nothing when
// it is refused.
std::optional<Cookie> ParseSetCookie(std::string_view value, std::string_view replyHost);

// RFC 6265 5.1.3: host is domain, or ends with "." + domain and is no IP address.
bool DomainMatches(std::string_view host, std::string_view domain);
// RFC 6265 5.1.4: requestPath lies at or below cookiePath.
bool PathMatches(std::string_view requestPath, std::string_view cookiePath);

// ASCII lower case.
std::string LowerCase(std::string_view text);

}  // namespace shell::ads
