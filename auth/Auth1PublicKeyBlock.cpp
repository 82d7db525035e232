/*
 * Packs, unpacks, compares and prints a list of ElGamal public keys, and checks certificates
 * against it. The bytes are the base class's part, a 16-bit count, then each key behind its own
 * 16-bit length; reading and writing must keep that order. Unpacking appends to keys_ as it goes,
 * moving dataLen_ past each key.
 */
#include "Auth1PublicKeyBlock.h"

#include <algorithm>

namespace ZEVAuth {

Auth1PublicKeyBlock::Auth1PublicKeyBlock(uint16_t blockId) : AuthPublicKeyBlockBase(blockId) {}

Auth1PublicKeyBlock::Auth1PublicKeyBlock(const uint8_t* bytes, std::size_t length) : Auth1PublicKeyBlock() {
  Unpack(bytes, length);
}

int Auth1PublicKeyBlock::Compare(const AuthFamilyBuffer& other) const {
  const int base = AuthPublicKeyBlockBase::Compare(other);
  if (base != 0) return base;
  const auto* block = dynamic_cast<const Auth1PublicKeyBlock*>(&other);
  if (block == nullptr) return 0;
  auto less = [](const ZEVCryptMini::ElGamalPublicKey& a, const ZEVCryptMini::ElGamalPublicKey& b) {
    return a < b;
  };
  // Keys compare in stored order, and a list that is a prefix of the other comes first: (A, B)
  // sorts before (A, B, C). Swapping the arguments below tells greater from equal.
  if (std::lexicographical_compare(keys_.begin(), keys_.end(), block->keys_.begin(), block->keys_.end(), less)) {
    return -1;
  }
  if (std::lexicographical_compare(block->keys_.begin(), block->keys_.end(), keys_.begin(), keys_.end(), less)) {
    return 1;
  }
  return 0;
}

void Auth1PublicKeyBlock::Dump(std::ostream& out) const {
  out << "(AuthPubKeyBlk1 RawLen=" << raw_.size() << " DataLen=" << dataLen_ << "\n";
  out << "  Family=" << Family() << "\n";
  out << "  IssueTime=";
  DumpTime(out, issueTime_);
  out << "  ExpireTime=";
  DumpTime(out, expireTime_);
  out << "  BlockId=" << blockId_ << " NumKeys=" << keys_.size() << "\n";
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    out << "    Key" << (i + 1) << "=";
    keys_[i].Dump(out);
    out << "\n";
  }
}

std::size_t Auth1PublicKeyBlock::MinLength(bool fixedOnly) const {
  std::size_t length = kFixedLength;
  if (!fixedOnly) {
    // Keys of 100 and 120 bytes give 14 + 102 + 122 = 238.
    for (const auto& key : keys_) length += 2 + key.Length();
  }
  return length;
}

bool Auth1PublicKeyBlock::PackFields() {
  if (!AuthPublicKeyBlockBase::PackFields()) return false;
  // The count is written in 16 bits, so 65536 keys would be recorded as 0.
  if (keys_.empty() || keys_.size() > 0xFFFF) return false;
  Append16(uint16_t(keys_.size()));
  for (const auto& key : keys_) {
    Append16(key.Length());
    raw_.insert(raw_.end(), key.Bytes(), key.Bytes() + key.Length());
  }
  return true;
}

bool Auth1PublicKeyBlock::UnpackFields() {
  // ReadKeys only appends, so keys from an earlier unpacking must go first.
  keys_.clear();
  return ReadKeys();
}

bool Auth1PublicKeyBlock::ReadKeys() {
  if (!AuthPublicKeyBlockBase::UnpackFields()) return false;
  uint16_t count = 0;
  if (!Read16(count)) return false;
  for (uint16_t i = 0; i < count; ++i) {
    uint16_t keyLength = 0;
    if (!Read16(keyLength)) return false;
    // Summed in a wide type: a 16-bit sum could wrap and pass the check.
    const std::size_t end = std::size_t(dataLen_) + keyLength;
    // keyLength comes from the buffer, so it is checked before Set is handed that many bytes.
    if (end > raw_.size()) return false;
    ZEVCryptMini::ElGamalPublicKey key;
    key.Set(keyLength, raw_.data() + dataLen_);
    keys_.push_back(std::move(key));
    dataLen_ = uint16_t(end);
  }
  return true;
}

bool Auth1PublicKeyBlock::VerifyCertificate(const Auth1Certificate& certificate) const {
  // A side without raw bytes fails at once, and any_of gives false for an empty key list.
  if (raw_.empty() || certificate.Raw().empty()) return false;
  return std::any_of(keys_.begin(), keys_.end(), [&](const auto& key) { return certificate.Verify(key); });
}

}  // namespace ZEVAuth
