/*
 * Keeps at least one byte in the buffer: clearing, creating and setting nothing all end in the
 * same single zero byte, which IsValid rejects.
 */
#include "crypt/RawKey.h"

#include <algorithm>

namespace ZEVCryptMini {

RawKey::RawKey() { MakeEmpty(); }

void RawKey::MakeEmpty() { bytes_.assign(1, 0); }

bool RawKey::IsValid() const { return !bytes_.empty() && !(bytes_.size() == 1 && bytes_[0] == 0); }

void RawKey::Create(uint16_t) { MakeEmpty(); }

void RawKey::Set(uint16_t length, const uint8_t* bytes) {
  // A vector must not be assigned from its own elements, so this returns early whatever the
  // length.
  if (bytes != nullptr && bytes == bytes_.data()) return;
  if (bytes == nullptr || length == 0) {
    MakeEmpty();
    return;
  }
  bytes_.assign(bytes, bytes + length);
}

void RawKey::Dump(std::ostream&) const {}

bool operator<(const RawKey& a, const RawKey& b) {
  return std::lexicographical_compare(a.bytes_.begin(), a.bytes_.end(), b.bytes_.begin(), b.bytes_.end());
}

}  // namespace ZEVCryptMini
