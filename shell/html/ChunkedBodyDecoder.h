#pragma once
// Decodes a body sent with "Transfer-Encoding: chunked" as it arrives: hex
// size lines (extensions after ';' ignored), each chunk's bytes and the line
// break after them, the zero-size last chunk and its trailer lines. We ask
// in HTTP/1.0, but some servers answer in 1.1 and chunk anyway; what the page
// gets is the bytes of the chunks, never the sizes between them.
//
// Every line is bounded, the trailer's lines are counted, and the decoded
// body is capped, so a hostile stream can only be refused.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace html {

class ChunkedBodyDecoder {
 public:
  enum class Status {
    NeedMore,   // the last chunk has not come yet
    Done,       // the last chunk and the trailer's end came; later bytes are ignored
    Malformed,  // not a chunked body, or one over the cap
  };
  // Longest size or trailer line, and the most trailer lines.
  static constexpr size_t kMaxLineLength = 1024;
  static constexpr int kMaxTrailerLines = 200;

  explicit ChunkedBodyDecoder(uint64_t maxBody) : maxBody_(maxBody) {}

  // Takes the next bytes of the stream.
  Status Feed(const char* bytes, size_t count);
  // The stream ended (the server closed): Done when the last chunk had come
  // (an unfinished trailer is forgiven), otherwise what Feed said.
  Status Close();
  Status Current() const { return status_; }
  // The decoded bytes so far.
  std::vector<char>& Body() { return body_; }

 private:
  enum class Part { SizeLine, Data, DataEnd, Trailer };
  // One complete line of the current part (CR before the LF dropped).
  Status TakeLine(const std::string& line);

  uint64_t maxBody_;
  Status status_ = Status::NeedMore;
  Part part_ = Part::SizeLine;
  uint64_t left_ = 0;  // bytes still to come of the current chunk
  std::string line_;
  int trailerLines_ = 0;
  std::vector<char> body_;
};

}  // namespace html
