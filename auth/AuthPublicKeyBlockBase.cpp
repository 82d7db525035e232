/*
 * Orders, prints and serialises a 16-bit block id on top of the base buffer.
 */
#include "AuthPublicKeyBlockBase.h"

namespace ZEVAuth {

int AuthPublicKeyBlockBase::Compare(const AuthFamilyBuffer& other) const {
  const int base = AuthFamilyBuffer::Compare(other);
  if (base != 0) return base;
  const auto* block = dynamic_cast<const AuthPublicKeyBlockBase*>(&other);
  // A buffer of another type has no id to compare, so the base result of 0 stands.
  if (block == nullptr) return 0;
  // Both ids widen to int first, so 1 against 65535 gives -65534 instead of wrapping.
  return int(blockId_) - int(block->blockId_);
}

void AuthPublicKeyBlockBase::Dump(std::ostream& out) const {
  out << "(RawLen=" << raw_.size() << " DataLen=" << dataLen_ << "  Family=" << Family()
      << " BlockId=" << blockId_ << ")";
}

std::size_t AuthPublicKeyBlockBase::MinLength(bool) const { return kFixedLength; }

bool AuthPublicKeyBlockBase::PackFields() {
  Append16(blockId_);
  return true;
}

bool AuthPublicKeyBlockBase::UnpackFields() { return Read16(blockId_); }

}  // namespace ZEVAuth
