#pragma once
// LzExpander: reads a file in the compressed-file format of the system's
// compression tool (the SZDD header, LZSS data) and gives its expanded
// bytes; a file without that header is read as it is.
//
// Format: "SZDD" 88 F0 27 33, the mode 'A', the replaced last character of
// the name, the expanded length (32-bit little-endian), then LZSS data: a
// 4096-byte window filled with blanks, written from 0xFF0 on; a flag byte
// gives eight items, least significant bit first; a set bit is one literal
// byte, a clear bit a match of two bytes b0 b1 at window position
// b0 | (b1 & 0xF0) << 4 with length (b1 & 0x0F) + 3.
//
// Exactly the header's length comes out. Data that ends before that length,
// or goes on after it, is an error (kLzErrorRead), so neither a truncated
// download nor a header that understates its data is installed as a shorter
// file.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "plat/fileio.h"

namespace shell {

// The LZ layer's error codes (all negative).
enum LzError : int {
  kLzErrorBadInHandle = -1,  // the source cannot be opened
  kLzErrorRead = -3,         // the source cannot be read, or it ends early
  kLzErrorUnknownAlg = -8,   // an SZDD header with a mode other than 'A'
};

class LzExpander {
 public:
  static constexpr size_t kHeaderSize = 14;

  LzExpander();
  ~LzExpander();
  LzExpander(const LzExpander&) = delete;
  LzExpander& operator=(const LzExpander&) = delete;

  // Opens the file at path (read only); 0 or a negative LZ error.
  int Open(std::string_view path);
  // Reads from memory (the caller keeps data alive); 0 or a negative error.
  int OpenMemory(std::string_view data);

  // Up to size expanded bytes into buffer: the count, 0 at the end, or a
  // negative LZ error (after which every call gives the same error).
  int Read(void* buffer, size_t size);

  bool Compressed() const { return compressed_; }
  // The header's expanded length (compressed input only).
  uint32_t ExpandedLength() const { return length_; }

  // The whole expanded form of data, for callers that hold it in memory:
  // 0 or a negative error.
  static int ExpandAll(std::string_view data, std::string& out);

 private:
  class Source;
  class FileSource;
  class MemorySource;

  int Start();
  // Refills the input buffer; false at the end or on error (sets error_).
  bool Refill();
  int ReadPlain(uint8_t* out, size_t size);
  int ReadCompressed(uint8_t* out, size_t size);

  std::unique_ptr<Source> source_;
  std::unique_ptr<uint8_t[]> input_;
  size_t inputPos_ = 0;
  size_t inputEnd_ = 0;
  bool inputDone_ = false;
  int error_ = 0;

  bool compressed_ = false;
  uint32_t length_ = 0;
  uint32_t produced_ = 0;

  uint8_t window_[4096];
  unsigned windowPos_ = 0;
  unsigned flags_ = 0;  // the current flag byte, shifted; bit 8 marks its end
  unsigned matchPos_ = 0;
  unsigned matchLeft_ = 0;
};

}  // namespace shell
