#include "duvo/io/xSockQHeaderParser.h"

#include <strings.h>

#include <climits>
#include <cstring>
#include <optional>
#include <string_view>

#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "plat/content_length.h"

namespace {

const char* const kHeaderNames[] = {
    "Allowed", "Public", "Content-Length", "Content-length", "Content-Type", "Content-type",
    "Content-Transfer-Encoding", "Content-transfer-encoding", "Content-Encoding", "Content-encoding", "Date",
    "Expires", "Last-Modified", "Last-modified", "Message-id", "URI", "Version", "Derived-From", "Derived-from",
    "Content-Language", "Content-language", "Cost", "Link", "Title", "Keep-Alive", "Keep-alive"};

// The line terminator: the earliest blank-line pattern decides; a later
// pattern wins only when it starts strictly earlier.
std::string_view lineEnding(std::string_view text) {
  struct Pattern {
    std::string_view blank, ending;
  };
  static const Pattern patterns[] = {{"\r\n\r\n", "\r\n"}, {"\n\n", "\n"}, {"\r\r", "\r"}, {"\n\r\n\r", "\n\r"}};
  size_t best = std::string_view::npos;
  std::string_view ending;
  for (const Pattern& p : patterns) {
    size_t at = text.find(p.blank);
    if (at != std::string_view::npos && (best == std::string_view::npos || at < best)) {
      best = at;
      ending = p.ending;
    }
  }
  return ending;
}

bool isContentLength(std::string_view name) {
  for (const char* known : kHeaderNames) {
    if (name.size() == strlen(known) && strncasecmp(name.data(), known, name.size()) == 0)
      return strncasecmp(known, "Content-Length", 14) == 0 && name.size() == 14;
  }
  return false;
}

}  // namespace

int32_t xSockQParseResponseHeader(const char* bytes, int32_t count, int32_t* expected) {
  if (count < 12) return -1;
  std::string_view text(bytes, static_cast<size_t>(count));
  if (text.substr(0, 5) != "HTTP/" || text[6] != '.') xThrow(ERR_BAD_HEADER);
  std::string_view ending = lineEnding(text);
  if (ending.empty()) return -1;
  if (text[9] != '2') xThrow(ERR_BAD_HEADER);
  size_t at = text.find(ending, 12);
  if (at == std::string_view::npos) return -1;
  at += ending.size();
  while (true) {
    size_t end = text.find(ending, at);
    if (end == std::string_view::npos) return -1;
    if (end == at) return static_cast<int32_t>(at + ending.size());
    std::string_view line = text.substr(at, end - at);
    at = end + ending.size();
    // Header lines are read whole, and "Name:value" counts as well as "Name: value".
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    if (!isContentLength(line.substr(0, colon))) continue;
    // A length that is not a plain number, or one above what the request
    // records, refuses the reply rather than being read as another length.
    const std::optional<uint64_t> value = plat::parseContentLength(line.substr(colon + 1), INT32_MAX);
    if (!value) xThrow(ERR_BAD_HEADER);
    if (expected) *expected = static_cast<int32_t>(*value);
  }
}
