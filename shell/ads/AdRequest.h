#pragma once
// The HTTP/1.0 GET the shell writes by hand for ads and ad click-throughs.

#include <string>
#include <string_view>

namespace shell::ads {

// "GET path HTTP/1.0", then Host, From, Accept "*/*", User-Agent, Cookie
// (only when cookie is not empty) and "Connection: close", each line ended
// by CR LF, and the blank line. The caller has checked host and path
// (AdLink.h); a user agent or contact with line breaks loses them.
std::string BuildAdRequest(std::string_view path, std::string_view host, std::string_view contact,
                           std::string_view userAgent, std::string_view cookie);

}  // namespace shell::ads
