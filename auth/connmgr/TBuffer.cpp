/*
 * Keeps bytes in a ring: appending advances writePos_ and removing advances readPos_, both
 * wrapping at capacity_, while used_ tells a full ring from an empty one when the positions meet.
 * Init must succeed before data can enter. Bytes come in through Write, or through FreeSpan
 * followed by Commit, and leave through Read or Skip.
 */
#include "TBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace connmgr {

// Adding 3 and clearing the low two bits rounds up: 5 becomes 8, and 8 stays 8.
TBuffer::TBuffer(int capacity) : capacity_(capacity <= 0 ? 0 : (capacity + 3) & ~3) {}

bool TBuffer::Init() {
  if (data_) return true;
  data_.reset(new (std::nothrow) uint8_t[capacity_ > 0 ? capacity_ : 1]);
  if (!data_) return false;
  std::memset(data_.get(), 0, capacity_ > 0 ? capacity_ : 1);
  return true;
}

bool TBuffer::Write(const uint8_t* bytes, int n) {
  if (n < 0 || n > Free() || !data_) return false;
  // The ring in at most two pieces: up to its end, then from its start.
  const int first = std::min(n, capacity_ - writePos_);
  if (first > 0) std::memcpy(data_.get() + writePos_, bytes, size_t(first));
  if (n > first) std::memcpy(data_.get(), bytes + first, size_t(n - first));
  writePos_ = capacity_ > 0 ? (writePos_ + n) % capacity_ : 0;
  used_ += n;
  totalWritten_ += uint32_t(n);
  return true;
}

uint8_t* TBuffer::FreeSpan(int* n) {
  *n = data_ ? std::min(Free(), capacity_ - writePos_) : 0;
  return data_ ? data_.get() + writePos_ : nullptr;
}

bool TBuffer::Commit(int n) {
  int span = 0;
  FreeSpan(&span);
  // The span is measured again so a commit cannot cross the ring's end: with capacity 8, writePos_
  // 6 and used_ 2, at most 2 bytes are accepted.
  if (n < 0 || n > span) return false;
  writePos_ = capacity_ > 0 ? (writePos_ + n) % capacity_ : 0;
  used_ += n;
  totalWritten_ += uint32_t(n);
  return true;
}

bool TBuffer::Peek(uint8_t* dest, int n) const {
  if (n < 0 || n > used_) return false;
  if (n == 0) return true;
  const int first = std::min(n, capacity_ - readPos_);
  std::memcpy(dest, data_.get() + readPos_, size_t(first));
  if (n > first) std::memcpy(dest + first, data_.get(), size_t(n - first));
  return true;
}

bool TBuffer::Read(uint8_t* dest, int n) {
  if (n <= 0 || n > used_) return false;
  Peek(dest, n);
  return Skip(n);
}

bool TBuffer::Skip(int n) {
  if (n <= 0 || n > used_) return false;
  // A positive n within used_ implies a nonzero capacity, so the modulo cannot divide by zero.
  readPos_ = (readPos_ + n) % capacity_;
  used_ -= n;
  return true;
}

int TBuffer::FindBlockEnd() const {
  int run = 0;
  int pos = readPos_;
  for (int count = 1; count <= used_; ++count) {
    const uint8_t b = data_[pos];
    pos = (pos + 1) % capacity_;
    // CR and LF count alike, and another byte restarts the run.
    run = (b == 13 || b == 10) ? run + 1 : 0;
    if (run == 4) return count;
  }
  return -1;
}

void TBuffer::Clear() {
  used_ = 0;
  writePos_ = 0;
  readPos_ = 0;
}

}  // namespace connmgr
