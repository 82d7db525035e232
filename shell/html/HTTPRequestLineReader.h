#pragma once
// Splits the bytes of a reply's head into lines as they arrive: a line ends
// at LF (a CR before it is dropped) and keeps at most 255 characters; the
// rest of a longer line is dropped up to its LF, so it never turns into a
// false empty line that would end the head early. What follows the head
// (the start of the body) is left for TakeRest.

#include <cstddef>
#include <string>
#include <vector>

namespace html {

class HTTPRequestLineReader {
 public:
  static constexpr size_t kMaxLineLength = 255;

  void Append(const char* bytes, size_t count);
  // The next whole line into `line`; false when more bytes are needed.
  bool NextLine(std::string& line);
  // After the server closed: what is left of an unfinished line, if anything.
  bool LastLine(std::string& line);
  // Bytes received after the last line taken; the reader is empty afterwards.
  std::vector<char> TakeRest();
  // Bytes appended so far (the whole head's size bound is the caller's).
  size_t BytesSeen() const { return seen_; }

 private:
  std::vector<char> buffer_;
  size_t start_ = 0;
  size_t seen_ = 0;
  bool cut_ = false;  // inside a line longer than the limit: its first part is in `kept_`
  std::string kept_;
};

}  // namespace html
