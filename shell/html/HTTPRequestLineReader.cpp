/*
 * Buffers received bytes and hands out lines by advancing a start offset, shifting the buffer only
 * when no whole line is left. Callers alternate NextLine and Append until the empty line, then
 * TakeRest yields body bytes received with the head.
 */
#include "html/HTTPRequestLineReader.h"

#include <algorithm>
#include <cstring>

namespace html {

void HTTPRequestLineReader::Append(const char* bytes, size_t count) {
  if (start_ > 0 && start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  }
  buffer_.insert(buffer_.end(), bytes, bytes + count);
  seen_ += count;
}

bool HTTPRequestLineReader::NextLine(std::string& line) {
  const char* begin = buffer_.data() + start_;
  size_t available = buffer_.size() - start_;
  const char* lf = available ? static_cast<const char*>(std::memchr(begin, '\n', available)) : nullptr;
  if (lf) {
    size_t length = static_cast<size_t>(lf - begin);
    if (cut_) {
      line = kept_;
    } else {
      line.assign(begin, std::min(length, kMaxLineLength));
      // With 255 characters before CR LF, length is 256 and the CR was already left out of the
      // copy.
      if (length <= kMaxLineLength && !line.empty() && line.back() == '\r') line.pop_back();
    }
    cut_ = false;
    kept_.clear();
    start_ += length + 1;
    return true;
  }
  if (!cut_ && available > kMaxLineLength) {
    kept_.assign(begin, kMaxLineLength);
    cut_ = true;
  }
  // An overlong line's tail is discarded on arrival, yet seen_ still counts it towards the
  // caller's bound.
  if (cut_) {
    buffer_.clear();
    start_ = 0;
  } else if (start_ > 0) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
    start_ = 0;
  }
  return false;
}

bool HTTPRequestLineReader::LastLine(std::string& line) {
  // A cut line leaves the buffer empty but still has kept_ to return.
  if (!cut_ && start_ == buffer_.size()) return false;
  line = cut_ ? kept_ : std::string(buffer_.begin() + static_cast<std::ptrdiff_t>(start_), buffer_.end());
  buffer_.clear();
  start_ = 0;
  cut_ = false;
  kept_.clear();
  return true;
}

std::vector<char> HTTPRequestLineReader::TakeRest() {
  std::vector<char> rest(buffer_.begin() + static_cast<std::ptrdiff_t>(start_), buffer_.end());
  buffer_.clear();
  start_ = 0;
  return rest;
}

}  // namespace html
