#include "core/LzExpander.h"

#include <algorithm>
#include <cstring>

namespace shell {
namespace {

constexpr size_t kInputSize = 64 * 1024;
constexpr uint8_t kMagic[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
constexpr unsigned kWindowSize = 4096;
constexpr unsigned kWindowMask = kWindowSize - 1;
constexpr unsigned kWindowStart = 0xFF0;
// One flag byte with eight matches: its input and its output at most.
constexpr size_t kGroupInput = 1 + 8 * 2;
constexpr size_t kGroupOutput = 8 * 18;

}  // namespace

class LzExpander::Source {
 public:
  virtual ~Source() = default;
  // Up to size bytes: the count (0 at the end) or -1 on a read error.
  virtual long Fill(uint8_t* buffer, size_t size) = 0;
};

class LzExpander::FileSource : public Source {
 public:
  explicit FileSource(plat::File file) : file_(std::move(file)) {}
  long Fill(uint8_t* buffer, size_t size) override {
    const plat::IoResult got = file_.read(buffer, size);
    return got.error != 0 ? -1 : static_cast<long>(got.bytes);
  }

 private:
  plat::File file_;
};

class LzExpander::MemorySource : public Source {
 public:
  explicit MemorySource(std::string_view data) : data_(data) {}
  long Fill(uint8_t* buffer, size_t size) override {
    const size_t take = std::min(size, data_.size());
    std::memcpy(buffer, data_.data(), take);
    data_.remove_prefix(take);
    return static_cast<long>(take);
  }

 private:
  std::string_view data_;
};

LzExpander::LzExpander() = default;
LzExpander::~LzExpander() = default;

int LzExpander::Open(std::string_view path) {
  plat::File file;
  if (file.open(path, plat::FileMode::read) != 0) return error_ = kLzErrorBadInHandle;
  source_ = std::make_unique<FileSource>(std::move(file));
  return Start();
}

int LzExpander::OpenMemory(std::string_view data) {
  source_ = std::make_unique<MemorySource>(data);
  return Start();
}

bool LzExpander::Refill() {
  if (inputDone_ || error_ != 0) return false;
  const long got = source_->Fill(input_.get(), kInputSize);
  if (got < 0) {
    error_ = kLzErrorRead;
    return false;
  }
  inputPos_ = 0;
  inputEnd_ = static_cast<size_t>(got);
  if (got == 0) inputDone_ = true;
  return got > 0;
}

int LzExpander::Start() {
  input_ = std::make_unique<uint8_t[]>(kInputSize);
  inputPos_ = inputEnd_ = 0;
  inputDone_ = false;
  error_ = 0;
  // The header may arrive in pieces from a file; gather its 14 bytes.
  size_t have = 0;
  while (have < kHeaderSize) {
    const long got = source_->Fill(input_.get() + have, kInputSize - have);
    if (got < 0) return error_ = kLzErrorRead;
    if (got == 0) break;
    have += static_cast<size_t>(got);
  }
  inputEnd_ = have;
  compressed_ = have >= sizeof kMagic && std::memcmp(input_.get(), kMagic, sizeof kMagic) == 0;
  if (!compressed_) return 0;  // plain data: read from the first byte on
  if (have < kHeaderSize) return error_ = kLzErrorRead;  // the magic of a header cut short
  if (input_[8] != 'A') return error_ = kLzErrorUnknownAlg;
  length_ = uint32_t(input_[10]) | uint32_t(input_[11]) << 8 | uint32_t(input_[12]) << 16 | uint32_t(input_[13]) << 24;
  inputPos_ = kHeaderSize;
  std::memset(window_, ' ', sizeof window_);
  windowPos_ = kWindowStart;
  flags_ = 0;
  matchLeft_ = 0;
  produced_ = 0;
  return 0;
}

int LzExpander::Read(void* buffer, size_t size) {
  if (error_ != 0) return error_;
  if (!source_) return kLzErrorBadInHandle;
  size = std::min<size_t>(size, 0x7FFFFFFF);
  auto* out = static_cast<uint8_t*>(buffer);
  return compressed_ ? ReadCompressed(out, size) : ReadPlain(out, size);
}

int LzExpander::ReadPlain(uint8_t* out, size_t size) {
  size_t done = 0;
  while (done < size) {
    if (inputPos_ == inputEnd_ && !Refill()) break;
    const size_t take = std::min(size - done, inputEnd_ - inputPos_);
    std::memcpy(out + done, input_.get() + inputPos_, take);
    inputPos_ += take;
    done += take;
  }
  if (error_ != 0) return error_;
  return static_cast<int>(done);
}

int LzExpander::ReadCompressed(uint8_t* out, size_t size) {
  size = std::min<size_t>(size, length_ - produced_);
  if (size == 0 && produced_ == length_) {
    // At the header's length the data must end too: more of it means the
    // header gives a shorter file than was packed, and that is no install.
    if (matchLeft_ > 0 || inputPos_ < inputEnd_ || Refill()) return error_ = kLzErrorRead;
    return error_ != 0 ? error_ : 0;
  }
  // State in locals for the loop; written back at the end.
  uint8_t* const window = window_;
  unsigned pos = windowPos_;
  unsigned flags = flags_;
  unsigned matchPos = matchPos_;
  unsigned matchLeft = matchLeft_;
  const uint8_t* in = input_.get();
  size_t inPos = inputPos_;
  size_t inEnd = inputEnd_;
  size_t done = 0;
  bool ended = false;

  // Takes the next input byte into `byte`; false at the end of the input.
  auto next = [&](unsigned& byte) {
    if (inPos == inEnd) {
      inputPos_ = inPos;
      if (!Refill()) return false;
      inPos = inputPos_;
      inEnd = inputEnd_;
    }
    byte = in[inPos++];
    return true;
  };
  // One expanded byte: into the window and out.
  auto put = [&](uint8_t c) {
    window[pos & kWindowMask] = c;
    ++pos;
    out[done++] = c;
  };
  // length bytes from the window at from on, one by one: a match may overlap
  // the bytes it writes.
  auto copyMatch = [&](unsigned& from, unsigned length) {
    for (; length > 0; --length) put(window[from++ & kWindowMask]);
  };

  // Once this call's output holds a whole window's worth, the window's bytes
  // are read from the output instead and the window is left behind; it is
  // brought up to date before anything else uses it.
  bool windowBehind = false;
  auto catchUpWindow = [&] {
    if (!windowBehind) return;
    const unsigned start = (pos - kWindowSize) & kWindowMask;
    const size_t first = kWindowSize - start;
    std::memcpy(window + start, out + done - kWindowSize, first);
    std::memcpy(window, out + done - kWindowSize + first, kWindowSize - first);
    windowBehind = false;
  };

  while (done < size) {
    // A whole flag byte's eight items at once when the input holds them all
    // (at most 17 bytes) and the output has room for eight longest matches:
    // no bound needs checking inside.
    if (matchLeft == 0 && (flags & 0x100) == 0 && inEnd - inPos >= kGroupInput && size - done >= kGroupOutput) {
      unsigned group = in[inPos++];
      if (done >= kWindowSize) {
        windowBehind = true;
        for (int item = 0; item < 8; ++item, group >>= 1) {
          if (group & 1) {
            out[done++] = in[inPos++];
            ++pos;
            continue;
          }
          const unsigned from = in[inPos] | (in[inPos + 1] & 0xF0u) << 4;
          const unsigned length = (in[inPos + 1] & 0x0Fu) + 3;
          inPos += 2;
          // Window position `from` lies 1 to 4096 bytes back; the copy runs
          // forward, so an overlapping match repeats as it does in the window.
          const uint8_t* source = out + done - (((pos - from - 1) & kWindowMask) + 1);
          for (unsigned k = 0; k < length; ++k) out[done + k] = source[k];
          done += length;
          pos += length;
        }
        continue;
      }
      for (int item = 0; item < 8; ++item, group >>= 1) {
        if (group & 1) {
          put(in[inPos++]);
          continue;
        }
        unsigned from = in[inPos] | (in[inPos + 1] & 0xF0u) << 4;
        const unsigned length = (in[inPos + 1] & 0x0Fu) + 3;
        inPos += 2;
        copyMatch(from, length);
      }
      continue;
    }
    catchUpWindow();
    if (matchLeft > 0) {
      // What remains of a match, as far as the output goes.
      const unsigned n = std::min<unsigned>(matchLeft, static_cast<unsigned>(size - done));
      matchLeft -= n;
      copyMatch(matchPos, n);
      continue;
    }
    if ((flags & 0x100) == 0) {
      unsigned byte;
      if (!next(byte)) {
        ended = true;
        break;
      }
      flags = byte | 0xFF00;  // the high bits count the eight items
    }
    const bool literal = flags & 1;
    flags >>= 1;
    if (literal) {
      unsigned c;
      if (!next(c)) {
        ended = true;
        break;
      }
      put(static_cast<uint8_t>(c));
    } else {
      unsigned b0, b1;
      if (!next(b0) || !next(b1)) {
        ended = true;
        break;
      }
      matchPos = b0 | (b1 & 0xF0) << 4;
      matchLeft = (b1 & 0x0F) + 3;
    }
  }

  catchUpWindow();
  inputPos_ = inPos;
  windowPos_ = pos & kWindowMask;
  flags_ = flags;
  matchPos_ = matchPos & kWindowMask;
  matchLeft_ = matchLeft;
  produced_ += static_cast<uint32_t>(done);
  if (error_ != 0) return error_;
  // The data ended before the header's length: a cut file.
  if (ended && produced_ < length_) return error_ = kLzErrorRead;
  return static_cast<int>(done);
}

int LzExpander::ExpandAll(std::string_view data, std::string& out) {
  out.clear();
  LzExpander expander;
  if (const int error = expander.OpenMemory(data); error != 0) return error;
  char buffer[65536];
  for (;;) {
    const int got = expander.Read(buffer, sizeof buffer);
    if (got < 0) return got;
    if (got == 0) return 0;
    out.append(buffer, static_cast<size_t>(got));
  }
}

}  // namespace shell
