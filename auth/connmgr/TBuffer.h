#pragma once
#include <cstdint>
#include <memory>

namespace connmgr {

// A fixed-capacity ring buffer of bytes (received or outgoing data of one
// connection). Not thread-safe.
class TBuffer {
 public:
  // Capacity is rounded up to a multiple of 4; nothing is allocated until Init.
  explicit TBuffer(int capacity);
  // Allocates and zeroes the bytes once; false when that fails.
  bool Init();
  int Used() const { return used_; }
  int Free() const { return capacity_ - used_; }
  int Capacity() const { return capacity_; }
  uint32_t TotalWritten() const { return totalWritten_; }
  // False when n > Free; else appends n bytes.
  bool Write(const uint8_t* bytes, int n);
  // The free bytes that follow the data in one piece (up to the ring's end),
  // for a receive straight into the buffer; Commit then appends the n bytes
  // written there (false when n exceeds that piece).
  uint8_t* FreeSpan(int* n);
  bool Commit(int n);
  // False when n > Used; else copies n bytes without removing them.
  bool Peek(uint8_t* dest, int n) const;
  // False when n <= 0 or n > Used; else copies and removes n bytes.
  bool Read(uint8_t* dest, int n);
  // False when n <= 0 or n > Used; else drops n bytes.
  bool Skip(int n);
  // Length up to and including the fourth CR/LF byte in a row, or -1.
  int FindBlockEnd() const;
  void Clear();

 private:
  std::unique_ptr<uint8_t[]> data_;
  uint32_t totalWritten_ = 0;
  int capacity_ = 0;
  int writePos_ = 0;
  int readPos_ = 0;
  int used_ = 0;
};

}  // namespace connmgr
