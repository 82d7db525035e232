#include "duvo/core/Msg.h"

#include <algorithm>
#include <cstring>

const Msg xEmptyMsg;

Msg::Msg() { pool_[0] = '\0'; }

Msg::Msg(int32_t code) {
  head_.code = code;
  pool_[0] = '\0';
}

namespace {
// Pools of at most this many used bytes are copied in whole blocks.
constexpr size_t kBlock = 32;
constexpr size_t kBlockCopyLimit = 8 * kBlock;
static_assert(kBlockCopyLimit + kBlock <= Msg::kPoolSize + 1, "block copies stay inside the pool");

// The used part of a pool. Most messages use a few dozen bytes, and every
// event is copied several times on its way: fixed-size blocks (which may
// take a few unused bytes along) cost less than a call to memcpy for them.
void copyUsed(char* to, const char* from, size_t used) {
  if (used >= kBlockCopyLimit) {
    std::memcpy(to, from, used);
    return;
  }
  for (size_t at = 0; at < used; at += kBlock) std::memcpy(to + at, from + at, kBlock);
}
}  // namespace

Msg::Msg(const Msg& other) : head_(other.head_) {
  copyUsed(pool_, other.pool_, head_.poolUsed);
  pool_[head_.poolUsed] = '\0';
}

Msg& Msg::operator=(const Msg& other) {
  if (this != &other) copyFrom(other);
  return *this;
}

void Msg::copyFrom(const Msg& other) {
  head_ = other.head_;
  copyUsed(pool_, other.pool_, head_.poolUsed);
  pool_[head_.poolUsed] = '\0';
}

void Msg::Reset() {
  // Field by field: a whole empty Head built on the stack and copied in costs
  // several times as much, and every received line resets messages.
  head_.code = 0;
  head_.sender = nullptr;
  std::memset(head_.types, kEmpty, sizeof head_.types);
  std::memset(head_.lengths, 0, sizeof head_.lengths);
  std::memset(head_.values, 0, sizeof head_.values);
  head_.poolUsed = 0;
  pool_[0] = '\0';
}

void Msg::setScalar(int i, int32_t type, uintptr_t value) {
  if (!validSlot(i)) return;
  head_.types[i] = static_cast<int8_t>(type);
  head_.values[i] = value;
  head_.lengths[i] = 0;
}

void Msg::SetParamLong(int i, int32_t value) { setScalar(i, kLong, static_cast<uintptr_t>(static_cast<intptr_t>(value))); }
void Msg::SetParamShort(int i, int16_t value) { setScalar(i, kShort, static_cast<uintptr_t>(static_cast<intptr_t>(value))); }
void Msg::SetParamUShort(int i, uint16_t value) { setScalar(i, kUShort, value); }
void Msg::SetParamULong(int i, uint32_t value) { setScalar(i, kULong, value); }
void Msg::SetParamPointer(int i, const void* value) { setScalar(i, kPointer, reinterpret_cast<uintptr_t>(value)); }

void Msg::appendToPool(int i, int32_t type, const void* data, size_t available, size_t length, bool terminate) {
  if (!validSlot(i)) return;
  // What does not fit in the pool is cut; a cut text keeps its terminator.
  size_t room = kPoolSize - head_.poolUsed;
  size_t n = std::min(length, room);
  head_.types[i] = static_cast<int8_t>(type);
  head_.values[i] = head_.poolUsed;
  head_.lengths[i] = static_cast<uint16_t>(n);
  if (n == 0) return;
  // Bytes the caller's data does not have are zeros.
  size_t copied = data != nullptr ? std::min(available, n) : 0;
  if (copied) std::memcpy(pool_ + head_.poolUsed, data, copied);
  if (copied < n) std::memset(pool_ + head_.poolUsed + copied, 0, n - copied);
  if (terminate) pool_[head_.poolUsed + n - 1] = '\0';
  head_.poolUsed = static_cast<uint16_t>(head_.poolUsed + n);
  pool_[head_.poolUsed] = '\0';
}

void Msg::SetParamString(int i, const char* data, size_t length) {
  size_t available;
  if (length == 0) {
    available = data ? std::strlen(data) : 0;
    length = available + 1;
  } else {
    // Never read past the text's own terminator when a fixed length is given.
    available = data ? strnlen(data, length) : 0;
  }
  appendToPool(i, kString, data, available, length, true);
}

void Msg::SetParamBlock(int i, const void* data, size_t n) { appendToPool(i, kBlock, data, n, n, false); }

uintptr_t Msg::GetParam(int i) const {
  if (!validSlot(i)) return 0;
  switch (head_.types[i]) {
    case kString:
    case kBlock:
      return reinterpret_cast<uintptr_t>(pool_ + head_.values[i]);
    case kEmpty:
      return 0;
    default:
      return head_.values[i];
  }
}

const char* Msg::GetParamText(int i) const {
  if (!validSlot(i) || !holdsPoolData(i) || head_.lengths[i] == 0) return "";
  return pool_ + head_.values[i];
}

void Msg::GetParamString(int i, char* buffer, size_t size) const {
  if (buffer == nullptr || size == 0) return;
  buffer[0] = '\0';
  if (!validSlot(i) || !holdsPoolData(i)) return;
  const char* text = pool_ + head_.values[i];
  size_t n = strnlen(text, head_.lengths[i]);
  n = std::min(n, size - 1);
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
}

size_t Msg::CopyParamBlock(int i, void* buffer, size_t n) const {
  if (buffer == nullptr || n == 0) return 0;
  size_t copied = 0;
  if (validSlot(i) && holdsPoolData(i)) {
    copied = std::min<size_t>(n, head_.lengths[i]);
    std::memcpy(buffer, pool_ + head_.values[i], copied);
  }
  std::memset(static_cast<char*>(buffer) + copied, 0, n - copied);
  return copied;
}

int32_t Msg::GetParamType(int i) const { return validSlot(i) ? head_.types[i] : static_cast<int32_t>(kEmpty); }

uint16_t Msg::GetParamLength(int i) const { return validSlot(i) ? head_.lengths[i] : 0; }
