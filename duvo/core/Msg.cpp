#include "duvo/core/Msg.h"

#include <algorithm>
#include <cstring>

const Msg xEmptyMsg;

Msg::Msg() = default;

Msg::Msg(int32_t code) : code_(code) {}

void Msg::Reset() { *this = xEmptyMsg; }

void Msg::setScalar(int i, int32_t type, uintptr_t value) {
  if (!validSlot(i)) return;
  slots_[i].type = type;
  slots_[i].value = value;
  slots_[i].length = 0;
}

void Msg::SetParamLong(int i, int32_t value) { setScalar(i, kLong, static_cast<uintptr_t>(static_cast<intptr_t>(value))); }
void Msg::SetParamShort(int i, int16_t value) { setScalar(i, kShort, static_cast<uintptr_t>(static_cast<intptr_t>(value))); }
void Msg::SetParamUShort(int i, uint16_t value) { setScalar(i, kUShort, value); }
void Msg::SetParamULong(int i, uint32_t value) { setScalar(i, kULong, value); }
void Msg::SetParamPointer(int i, const void* value) { setScalar(i, kPointer, reinterpret_cast<uintptr_t>(value)); }

void Msg::appendToPool(int i, int32_t type, const void* data, size_t length, bool terminate) {
  if (!validSlot(i)) return;
  // What does not fit in the pool is cut; a cut text keeps its terminator.
  size_t room = kPoolSize - poolUsed_;
  size_t n = std::min(length, room);
  slots_[i].type = type;
  slots_[i].value = poolUsed_;
  slots_[i].length = static_cast<uint16_t>(n);
  if (n == 0) return;
  if (data != nullptr) {
    std::memcpy(pool_ + poolUsed_, data, n);
  } else {
    std::memset(pool_ + poolUsed_, 0, n);
  }
  if (terminate) pool_[poolUsed_ + n - 1] = '\0';
  poolUsed_ = static_cast<uint16_t>(poolUsed_ + n);
}

void Msg::SetParamString(int i, const char* data, size_t length) {
  if (length == 0) length = (data ? std::strlen(data) : 0) + 1;
  // Never read past the text's own terminator when a fixed length is given.
  size_t available = data ? strnlen(data, length) : 0;
  if (available < length) {
    char staging[kPoolSize];
    size_t n = std::min(length, kPoolSize);
    std::memset(staging, 0, n);
    if (data) std::memcpy(staging, data, std::min(available, n));
    appendToPool(i, kString, staging, n, true);
    return;
  }
  appendToPool(i, kString, data, length, true);
}

void Msg::SetParamBlock(int i, const void* data, size_t n) { appendToPool(i, kBlock, data, n, false); }

uintptr_t Msg::GetParam(int i) const {
  if (!validSlot(i)) return 0;
  const Slot& slot = slots_[i];
  switch (slot.type) {
    case kString:
    case kBlock:
      return reinterpret_cast<uintptr_t>(pool_ + slot.value);
    case kEmpty:
      return 0;
    default:
      return slot.value;
  }
}

const char* Msg::GetParamText(int i) const {
  if (!validSlot(i)) return "";
  const Slot& slot = slots_[i];
  if ((slot.type != kString && slot.type != kBlock) || slot.length == 0) return "";
  return pool_ + slot.value;
}

void Msg::GetParamString(int i, char* buffer, size_t size) const {
  if (buffer == nullptr || size == 0) return;
  buffer[0] = '\0';
  if (!validSlot(i)) return;
  const Slot& slot = slots_[i];
  if (slot.type != kString && slot.type != kBlock) return;
  size_t n = strnlen(pool_ + slot.value, slot.length);
  n = std::min(n, size - 1);
  std::memcpy(buffer, pool_ + slot.value, n);
  buffer[n] = '\0';
}

size_t Msg::CopyParamBlock(int i, void* buffer, size_t n) const {
  if (buffer == nullptr || n == 0) return 0;
  size_t copied = 0;
  if (validSlot(i) && (slots_[i].type == kString || slots_[i].type == kBlock)) {
    copied = std::min<size_t>(n, slots_[i].length);
    std::memcpy(buffer, pool_ + slots_[i].value, copied);
  }
  std::memset(static_cast<char*>(buffer) + copied, 0, n - copied);
  return copied;
}

int32_t Msg::GetParamType(int i) const { return validSlot(i) ? slots_[i].type : kEmpty; }

uint16_t Msg::GetParamLength(int i) const { return validSlot(i) ? slots_[i].length : 0; }
