/*
 * Splits a received reply into status, header block and body, then looks up single header values
 * in it. ReadAdReply comes first and leaves views into the caller's bytes; HeaderValue searches
 * only the head it found, and MediaTypeOf reduces a content-type value to a form that can be
 * compared directly.
 */
#include "ads/AdReply.h"

#include <algorithm>
#include <array>

namespace shell::ads {

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (IsBlank(text.front()) || text.front() == '\r')) text.remove_prefix(1);
  while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

}  // namespace

AdReply ReadAdReply(std::string_view bytes) {
  AdReply reply;
  const size_t lineEnd = bytes.find('\n');
  // Without a LF the result keeps its defaults: not valid, status 0, empty head, no body.
  if (lineEnd == std::string_view::npos) return reply;
  reply.valid = true;

  // The status code is the word after the first blank, when it is three digits.
  const std::string_view statusLine = bytes.substr(0, lineEnd);
  // In "HTTP/1.0 302 Found" the blank is at 8, the digits start at 9 and give 302. A fourth digit,
  // as in "3020", leaves the status at 0.
  size_t at = statusLine.find(' ');
  if (at != std::string_view::npos) {
    while (at < statusLine.size() && IsBlank(statusLine[at])) ++at;
    if (at + 3 <= statusLine.size() && std::all_of(statusLine.begin() + at, statusLine.begin() + at + 3,
                                                   [](char c) { return c >= '0' && c <= '9'; }) &&
        (at + 3 == statusLine.size() || !(statusLine[at + 3] >= '0' && statusLine[at + 3] <= '9'))) {
      reply.status = (statusLine[at] - '0') * 100 + (statusLine[at + 1] - '0') * 10 + (statusLine[at + 2] - '0');
    }
  }

  // The earliest header end wins: a body may hold any of the other forms,
  // and only the first blank line of the reply ends its headers.
  static constexpr std::array<std::string_view, 4> kEnds = {"\r\n\r\n", "\n\n", "\n\r\n\r", "\r\r"};
  size_t end = std::string_view::npos, endLength = 0;
  for (std::string_view form : kEnds) {
    const size_t found = bytes.find(form);
    // A form that is missing gives npos, the largest value, and so never wins. In "A\r\n\r\n\r\n"
    // the first form is found at 1 and the third at 2; the first wins, and the body starts at 5
    // with the last CR LF.
    if (found < end) {
      end = found;
      endLength = form.size();
    }
  }
  if (end == std::string_view::npos) {
    reply.head = bytes;
    return reply;
  }
  reply.head = bytes.substr(0, end);
  reply.hasBody = true;
  reply.body = bytes.substr(end + endLength);
  return reply;
}

std::optional<std::string> HeaderValue(const AdReply& reply, std::string_view name) {
  if (!reply.valid || name.empty()) return std::nullopt;
  std::string_view rest = reply.head;
  // The status line is no header.
  size_t next = rest.find('\n');
  // A reply of one status line leaves nothing to search, so the loop is skipped.
  rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
  while (!rest.empty()) {
    next = rest.find('\n');
    std::string_view line = rest.substr(0, next);
    rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
    const size_t colon = line.find(':');
    // The rest has already moved past this line, so skipping a line without a colon cannot loop
    // forever.
    if (colon == std::string_view::npos) continue;
    if (SameNoCase(line.substr(0, colon), name)) return std::string(TrimBlanks(line.substr(colon + 1)));
  }
  return std::nullopt;
}

std::string MediaTypeOf(std::string_view contentType) {
  std::string type(TrimBlanks(contentType.substr(0, contentType.find(';'))));
  for (char& c : type) c = LowerAscii(c);
  return type;
}

}  // namespace shell::ads
