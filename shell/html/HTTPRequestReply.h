#pragma once
// A reply's status line and header lines as a request reads them: the status
// code, the header fields the display keeps, and the body length. Fed from
// the network, so every line is bounded by the reader and every value checked
// here.

#include <cstdint>
#include <string>
#include <string_view>

#include "html/HTTPRequestLineReader.h"

namespace html {

class HTTPRequestReply {
 public:
  // Longest header line a request reads; the rest of a longer line comes as the next one.
  static constexpr size_t kMaxLineLength = HTTPRequestLineReader::kMaxLineLength;
  // Most header lines a reply may have. A reply over this, or over the
  // bytes a head may take, fails with kHeaderTooLarge and is not tried again.
  static constexpr int kMaxHeaderLines = 200;
  static constexpr const char* kHeaderTooLarge = "Reply Header Too Large";

  enum class LengthKind {
    None,     // no Content-Length, or 0: the body runs until the server closes
    Given,    // a usable length in BodyLength()
    Refused,  // negative, not a number, or over the limit
  };

  // Starts a reply with its status line (the code is the text between the
  // first and second blank, "?" without a second blank).
  void SetStatusLine(std::string_view line);
  // One header line: Server, Content-Location, Date, Content-Type,
  // Accept-Ranges, Last-Modified, ETag (case-sensitive prefixes) keep the text
  // after the name and ": "; Content-Length keeps its value text.
  void AddHeaderLine(std::string_view line);

  // The body length by the length text, for bodies up to maxBody bytes.
  LengthKind Length(uint64_t maxBody) const;
  uint64_t BodyLength() const { return bodyLength_; }

  const std::string& StatusLine() const { return statusLine_; }
  const std::string& StatusCode() const { return statusCode_; }
  const std::string& LengthText() const { return lengthText_; }
  // The Transfer-Encoding value (name in any case, blanks trimmed); empty
  // when the reply sent none.
  const std::string& TransferEncoding() const { return transferEncoding_; }
  // Whether the body comes in chunks ("chunked", in any case).
  bool Chunked() const;

  std::string server, contentLocation, date, contentType, acceptRanges, lastModified, etag;

 private:
  std::string statusLine_;
  std::string statusCode_;
  std::string lengthText_;
  std::string transferEncoding_;
  mutable uint64_t bodyLength_ = 0;
};

}  // namespace html
