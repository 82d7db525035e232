#include "duvo/core/Msg.h"

#include <algorithm>
#include <cstring>

const Msg xEmptyMsg;

namespace {
// memcpy for the few bytes of a word or a name (most texts of a message are
// under 16): two fixed-size copies that may overlap, inside both ranges, in
// place of a call.
void copyFew(char* to, const void* from, size_t n) {
  const char* const source = static_cast<const char*>(from);
  if (n >= 8 && n <= 16) {
    std::memcpy(to, source, 8);
    std::memcpy(to + n - 8, source + n - 8, 8);
  } else if (n >= 4 && n < 8) {
    std::memcpy(to, source, 4);
    std::memcpy(to + n - 4, source + n - 4, 4);
  } else if (n < 4) {
    for (size_t k = 0; k < n; ++k) to[k] = source[k];
  } else {
    std::memcpy(to, source, n);
  }
}
}  // namespace

void Msg::Reset() {
  // Field by field: a whole empty Head built on the stack and copied in costs
  // several times as much, and every received line resets messages. The
  // values stay: an empty slot's value is never read (it reads as 0), and
  // every setter writes it with the type.
  head_.code = 0;
  head_.sender = nullptr;
  std::memset(head_.types, kEmpty, sizeof head_.types);
  std::memset(head_.lengths, 0, sizeof head_.lengths);
  head_.poolUsed = 0;
  pool_[0] = '\0';
}

void Msg::appendToPool(int i, int32_t type, const void* data, size_t available, size_t length, bool terminate) {
  if (!validSlot(i)) return;
  // What does not fit in the pool is cut; a cut text keeps its terminator.
  size_t room = kPoolSize - head_.poolUsed;
  size_t n = std::min(length, room);
  head_.types[i] = static_cast<int8_t>(type);
  head_.values[i] = head_.poolUsed;
  head_.lengths[i] = static_cast<uint16_t>(n);
  if (n == 0) return;
  char* const at = pool_ + head_.poolUsed;
  size_t copied = data != nullptr ? std::min(available, n) : 0;
  copyFew(at, data, copied);
  // Bytes the caller's data does not have are zeros: for a text, mostly its
  // terminator alone, which is not worth a call.
  if (copied + 1 == n) {
    at[copied] = '\0';
  } else if (copied < n) {
    std::memset(at + copied, 0, n - copied);
  }
  if (terminate) at[n - 1] = '\0';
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

void Msg::SetParamText(int i, const char* text, size_t n) { appendToPool(i, kString, text, n, n + 1, true); }

void Msg::SetParamBlock(int i, const void* data, size_t n) { appendToPool(i, kBlock, data, n, n, false); }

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
