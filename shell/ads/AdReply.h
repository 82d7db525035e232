#pragma once
// Reading the HTTP/1.0 replies of the ad server and of an ad's click-through:
// the status line, the header block, header values and the body. Pure
// functions over the received bytes; nothing is copied but the values asked
// for.
//
// The header block ends at the earliest of CR LF CR LF, LF LF, LF CR LF CR
// and CR CR; the body starts after it. A header is found by its name at the
// start of a line of the header block, letters compared without regard to
// case, with or without blanks after its colon; its value runs to the end of
// its line (CR and trailing blanks cut). Nothing in the body is ever taken
// for a header.

#include <optional>
#include <string>
#include <string_view>

namespace shell::ads {

struct AdReply {
  // A status line exists: the received text holds a LF.
  bool valid = false;
  // The three-digit code after the status line's first blank; 0 when there
  // is none there.
  int status = 0;
  // The status line and the headers, without the blank line that ends them
  // (the whole text when no header end was received).
  std::string_view head;
  // Whether the header block ended, and what follows it.
  bool hasBody = false;
  std::string_view body;
};

// Reads a received reply; `bytes` must outlive the result.
AdReply ReadAdReply(std::string_view bytes);

// The value of the first header called `name` (without its colon), or
// nothing when the reply has none.
std::optional<std::string> HeaderValue(const AdReply& reply, std::string_view name);

// The media type of a content-type value: the text before any ";",
// trimmed and in lower case ("Text/HTML; charset=x" gives "text/html").
std::string MediaTypeOf(std::string_view contentType);

}  // namespace shell::ads
