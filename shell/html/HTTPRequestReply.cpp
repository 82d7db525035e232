#include "html/HTTPRequestReply.h"

#include <cctype>

#include "html/CachePolicy.h"
#include "plat/content_length.h"

namespace html {
namespace {

// The text after "Name: " when the line begins with the name (exact case).
bool ValueAfter(std::string_view line, std::string_view name, std::string& value) {
  if (line.substr(0, name.size()) != name) return false;
  size_t start = name.size() + 2;
  value = start < line.size() ? std::string(line.substr(start)) : std::string();
  return true;
}

// A header's value when the line names it in any case, blanks trimmed.
bool ValueOfAnyCase(std::string_view line, std::string_view name, std::string& value) {
  if (line.size() <= name.size() || line[name.size()] != ':') return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(line[i])) != std::tolower(static_cast<unsigned char>(name[i])))
      return false;
  std::string_view rest = line.substr(name.size() + 1);
  const size_t start = rest.find_first_not_of(" \t");
  const size_t stop = rest.find_last_not_of(" \t");
  value = start == std::string_view::npos ? std::string() : std::string(rest.substr(start, stop - start + 1));
  return true;
}

}  // namespace

bool HTTPRequestReply::Chunked() const {
  std::string lower;
  for (char c : transferEncoding_) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return lower == "chunked";
}

void HTTPRequestReply::SetStatusLine(std::string_view line) {
  statusLine_ = std::string(line.substr(0, kMaxLineLength));
  statusCode_ = ReplyStatusCode(statusLine_);
}

void HTTPRequestReply::AddHeaderLine(std::string_view line) {
  line = line.substr(0, kMaxLineLength);
  // Content-Location before Content-Type and -Length: none is a prefix of another.
  if (ValueAfter(line, "Server", server) || ValueAfter(line, "Content-Location", contentLocation) ||
      ValueAfter(line, "Date", date) || ValueAfter(line, "Content-Type", contentType) ||
      ValueAfter(line, "Accept-Ranges", acceptRanges) || ValueAfter(line, "Last-Modified", lastModified) ||
      ValueAfter(line, "ETag", etag) || ValueAfter(line, "Content-Length", lengthText_))
    return;
  // Header names are not case-sensitive; this one changes how the body is read.
  (void)ValueOfAnyCase(line, "Transfer-Encoding", transferEncoding_);
}

HTTPRequestReply::LengthKind HTTPRequestReply::Length(uint64_t maxBody) const {
  bodyLength_ = 0;
  if (lengthText_.find_first_not_of(" \t") == std::string::npos) return LengthKind::None;
  // A length we cannot trust (negative, not a number, larger than any body we
  // keep) is refused rather than read as some other number.
  const std::optional<uint64_t> value = plat::parseContentLength(lengthText_, maxBody);
  if (!value) return LengthKind::Refused;
  if (*value == 0) return LengthKind::None;
  bodyLength_ = *value;
  return LengthKind::Given;
}

}  // namespace html
