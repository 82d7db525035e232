#pragma once
// Text rules shared by the URL resolver and the request line: which bytes
// travel percent-encoded, and the form of an address that traces may show.

#include <string>

namespace html {

// Percent-encodes blanks, control characters and bytes 0x7F and above, so
// the text cannot end or split a request line or a line of the cache's
// metadata file; servers decode it back. Other bytes, '%' included, stay.
std::string EncodeUnsafe(const std::string& text);

// The address for traces and status lines: without its query, which may
// carry a secret ("host/path?ticket=..." gives "host/path").
std::string WithoutQuery(const std::string& url);

}  // namespace html
