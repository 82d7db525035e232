#pragma once
// The addresses an ad reply names (a redirect's location, an ad page's image,
// movie and link) and what may be done with them. Everything here comes from
// the ad server, so an address is used only when it is well formed: a host
// of letters, digits, "-", "." and "_", and a path without blanks or control
// characters that could end the request line or start a header of their own.

#include <optional>
#include <string>
#include <string_view>

#include "ServerAddress.h"

namespace shell::ads {

using zevauth::ServerAddress;

// Longest path an ad request asks for.
constexpr size_t kMaxRequestPathLength = 2048;

struct AdTarget {
  ServerAddress server;
  std::string path;
};

// Splits an address as the ad manager does: a text beginning with "/" or
// "\" is a path on `current`; otherwise it must be an "http://" address (any
// case) with a host, an optional port and a path. Nothing when it cannot be
// split or names an unsafe host or path.
std::optional<AdTarget> SplitAdAddress(std::string_view address, const ServerAddress& current);

// A host the shell may connect to and name in a Host header.
bool IsSafeHostName(std::string_view host);
// A path the shell may put into its request line.
bool IsSafeRequestPath(std::string_view path);

// True for "http://" and "https://" addresses with a host and no control
// characters: the only links the shell opens or hands to the browser.
bool IsWebLink(std::string_view link);

// "http://host[:port]/path" for a server and path; the port is written only
// when it is not 80. The text the ad cache names a file after.
std::string AddressText(const ServerAddress& server, std::string_view path);

// The part of a request path that cookies are matched on: without its query
// or fragment, "/" when empty.
std::string_view PathOfRequest(std::string_view requestPath);

}  // namespace shell::ads
