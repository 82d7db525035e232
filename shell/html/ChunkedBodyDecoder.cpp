/*
 * Turns a chunked stream, cut into pieces at any byte, back into the plain body. Feed copies chunk
 * data straight into body_ and gathers everything else in line_ until a line feed, when TakeLine
 * checks the line against part_ and picks the next part. Size line, data and line break repeat
 * until a zero size leads to the trailer. Once status_ leaves NeedMore, Feed consumes nothing
 * more.
 */
#include "html/ChunkedBodyDecoder.h"

#include <algorithm>

namespace html {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

ChunkedBodyDecoder::Status ChunkedBodyDecoder::Feed(const char* bytes, size_t count) {
  size_t at = 0;
  while (at < count && status_ == Status::NeedMore) {
    if (part_ == Part::Data) {
      // The smaller of the chunk's remainder and the bytes at hand: with left_ 10 and 4 bytes
      // given, 4 are copied and 6 stay due for the next call.
      const size_t take = static_cast<size_t>(std::min<uint64_t>(left_, count - at));
      body_.insert(body_.end(), bytes + at, bytes + at + take);
      at += take;
      left_ -= take;
      if (left_ == 0) part_ = Part::DataEnd;
      continue;
    }
    const char c = bytes[at++];
    if (c != '\n') {
      if (line_.size() >= kMaxLineLength) return status_ = Status::Malformed;
      line_.push_back(c);
      continue;
    }
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    std::string line;
    line.swap(line_);
    status_ = TakeLine(line);
  }
  return status_;
}

ChunkedBodyDecoder::Status ChunkedBodyDecoder::TakeLine(const std::string& line) {
  switch (part_) {
    case Part::SizeLine: {
      uint64_t size = 0;
      size_t digits = 0;
      // "1A;x" gives 1, then 1 * 16 + 10 = 26, and stops at ';' with digits at 2.
      for (char c : line) {
        const int v = HexValue(c);
        if (v < 0) break;
        // Beyond the cap is refused before the number could overflow.
        size = size * 16 + static_cast<uint64_t>(v);
        if (size > maxBody_) return Status::Malformed;
        ++digits;
      }
      // After the digits only blanks, or an extension after ';'.
      const size_t rest = line.find_first_not_of(" \t", digits);
      if (digits == 0 || (rest != std::string::npos && line[rest] != ';')) return Status::Malformed;
      if (size > maxBody_ - body_.size()) return Status::Malformed;
      if (size == 0) {
        part_ = Part::Trailer;
      } else {
        left_ = size;
        part_ = Part::Data;
      }
      return Status::NeedMore;
    }
    case Part::DataEnd:
      // A chunk's bytes end with a line break and nothing else.
      if (!line.empty()) return Status::Malformed;
      part_ = Part::SizeLine;
      return Status::NeedMore;
    case Part::Trailer:
      if (line.empty()) return Status::Done;
      return ++trailerLines_ > kMaxTrailerLines ? Status::Malformed : Status::NeedMore;
    case Part::Data:
      break;
  }
  return Status::Malformed;
}

ChunkedBodyDecoder::Status ChunkedBodyDecoder::Close() {
  // Only the zero-size chunk leads to Trailer, so by then the whole body is in.
  if (status_ == Status::NeedMore && part_ == Part::Trailer) status_ = Status::Done;
  return status_;
}

}  // namespace html
