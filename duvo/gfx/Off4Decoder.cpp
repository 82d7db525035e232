/*
 * Decompresses a part into a sliding window and reads skip and copy runs from it as pixels. Start
 * fills the window up to the write limit; the caller then runs RefillBeforeRow ahead of each row
 * and Skip, Copy or Blend for its pixels. The run state carries over between those calls, so the
 * pixels of a part have to be consumed in order and without gaps. A null read_ marks the end of
 * the stream, while bytes already in the window can still be read.
 */
#include "duvo/gfx/Off4Decoder.h"

#include <algorithm>
#include <cstring>

Off4Decoder& xOff4Decoder() {
  static Off4Decoder decoder;
  return decoder;
}

void Off4Decoder::Start(const uint8_t* stream, const uint8_t* end, int width) {
  width_ = width;
  write_ = reader_ = window_;
  runLeft_ = 0;
  run_ = Run::NeedSkip;
  const int plain = static_cast<int>(std::min<ptrdiff_t>(3, end - stream));
  if (plain > 0) std::memcpy(window_, stream, static_cast<size_t>(plain));
  write_ = window_ + std::max(plain, 0);
  if (end - stream < 4) {
    read_ = nullptr;
  } else {
    read_ = stream + 3;
    end_ = end;
    Decompress();
  }
  threshold_ = (write_ - window_) - width_;
}

void Off4Decoder::Decompress() {
  // The limit is tested between groups only. A group adds at most 8 * 273 = 2184 bytes, so one
  // that starts at 6007 still ends inside the 8192.
  while (read_ && write_ < window_ + kWriteLimit) {
    if (read_ >= end_) {
      read_ = nullptr;
      return;
    }
    unsigned flags = *read_++;
    for (int item = 0; item < 8; ++item, flags <<= 1) {
      if (!(flags & 0x80)) {
        if (read_ >= end_) {
          read_ = nullptr;
          return;
        }
        *write_++ = *read_++;
        continue;
      }
      if (end_ - read_ < 2) {
        read_ = nullptr;
        return;
      }
      const unsigned b0 = read_[0], b1 = read_[1];
      read_ += 2;
      // For example b0 = 0x05 and b1 = 0x31 give distance 0x105 = 261 and length 3 + 2 = 5.
      const int distance = static_cast<int>((b1 & 0x0F) << 8 | b0);
      int length = static_cast<int>(b1 >> 4);
      if (distance == 0) {
        read_ = nullptr;
        return;
      }
      if (length == 0) {
        if (read_ >= end_) {
          read_ = nullptr;
          return;
        }
        length = *read_++ + 18;
      } else {
        length += 2;
      }
      // Damaged data: a match reaching before the window's start ends the part.
      if (distance > write_ - window_) {
        read_ = nullptr;
        return;
      }
      const uint8_t* from = write_ - distance;
      if (distance >= length) {
        std::memcpy(write_, from, static_cast<size_t>(length));
        write_ += length;
      } else {
        for (int i = 0; i < length; ++i) *write_++ = *from++;
      }
    }
  }
}

bool Off4Decoder::MakeRoom() {
  // The first term keeps unread bytes, the second the history that matches reach back into. With
  // 6100 bytes written and the reader at 6000 the shift is min(6000, 2004) = 2004.
  const ptrdiff_t shift = std::min(reader_ - window_, (write_ - window_) - kHistoryBytes);
  if (shift <= 0) return false;
  std::memmove(window_, window_ + shift, static_cast<size_t>((write_ - window_) - shift));
  write_ -= shift;
  reader_ -= shift;
  threshold_ -= shift;
  return true;
}

void Off4Decoder::RefillBeforeRow() {
  if (reader_ - window_ > threshold_ && read_) {
    if (MakeRoom()) Decompress();
    threshold_ = (write_ - window_) - 2 * static_cast<ptrdiff_t>(width_);
  }
}

bool Off4Decoder::Available() {
  if (reader_ < write_) return true;
  // A row needed more than the refill margin held: decompress more now.
  while (read_ && reader_ >= write_) {
    if (write_ >= window_ + kWriteLimit && !MakeRoom()) return false;
    Decompress();
  }
  return reader_ < write_;
}

template <int How>
void Off4Decoder::Pixels(uint8_t* out, int count, const uint8_t* table) {
  while (count > 0) {
    if (run_ == Run::NeedSkip || run_ == Run::NeedCopy) {
      if (!Available()) return;  // past the data: transparent
      runLeft_ = *reader_++;
      run_ = run_ == Run::NeedSkip ? Run::Skip : Run::Copy;
    }
    // An empty run just hands over to the other kind. Counts are single bytes, so a skip of 300
    // pixels is stored as skip 255, copy 0, skip 45.
    if (runLeft_ == 0) {
      run_ = run_ == Run::Skip ? Run::NeedCopy : Run::NeedSkip;
      continue;
    }
    int take = std::min(runLeft_, count);
    if (run_ == Run::Skip) {
      if (out) out += take;
    } else {
      if (!Available()) return;
      // Takes no more than is decompressed; the rest of the run follows in the next pass, after
      // Available has fetched more.
      take = std::min<int>(take, static_cast<int>(write_ - reader_));
      if constexpr (How == 1) {
        std::memcpy(out, reader_, static_cast<size_t>(take));
      } else if constexpr (How == 2) {
        for (int i = 0; i < take; ++i) out[i] = table[reader_[i] * 256 + out[i]];
      }
      reader_ += take;
      if (out) out += take;
    }
    runLeft_ -= take;
    count -= take;
  }
}

void Off4Decoder::Skip(int count) { Pixels<0>(nullptr, count, nullptr); }
void Off4Decoder::Copy(uint8_t* out, int count) { Pixels<1>(out, count, nullptr); }
void Off4Decoder::Blend(uint8_t* out, int count, const uint8_t* table) { Pixels<2>(out, count, table); }
