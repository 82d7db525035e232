/*
 * Builds, parses and checks signed buffers kept as one byte vector, raw_, where dataLen_ marks the
 * end of the signed data and the start of the signature. An issuer calls Pack and then Sign; a
 * receiver calls Unpack and then Verify. During Unpack, dataLen_ doubles as the read cursor of
 * Read16 and Read32, so it comes to rest where the signature begins.
 */
#include "AuthFamilyBuffer.h"

#include <climits>
#include <ctime>

namespace ZEVAuth {

void AuthFamilyBuffer::Clear() {
  raw_.clear();
  dataLen_ = 0;
}

int AuthFamilyBuffer::Difference(int64_t a, int64_t b) {
  // Times and ids are 32-bit unsigned: their difference can overflow an int
  // and flip the order, so it is clamped.
  const int64_t d = a - b;
  // With a = 4000000000 and b = 0 a plain cast would typically give -294967296; the clamp gives
  // INT_MAX and keeps the sign.
  if (d > INT_MAX) return INT_MAX;
  if (d < INT_MIN) return INT_MIN;
  return int(d);
}

int AuthFamilyBuffer::Compare(const AuthFamilyBuffer& other) const {
  if (Family() != other.Family()) return int(Family()) - int(other.Family());
  if (expireTime_ != other.expireTime_) return Difference(expireTime_, other.expireTime_);
  return Difference(issueTime_, other.issueTime_);
}

// Checks the signature only; ExpireTime plays no part in the result.
bool AuthFamilyBuffer::Verify(const ZEVCryptMini::PublicKeyBase& key) const {
  if (raw_.empty()) return false;
  return key.Verify(raw_.data() + dataLen_, raw_.size() - dataLen_, raw_.data(), dataLen_);
}

void AuthFamilyBuffer::Dump(std::ostream& out) const {
  out << "(Family=" << Family() << " RawLen=" << raw_.size() << " DataLen=" << dataLen_ << ")";
}

std::size_t AuthFamilyBuffer::MinLength(bool) const { return kHeaderLength; }

bool AuthFamilyBuffer::Sign(ZEVCryptMini::PrivateKeyBase& key) {
  if (raw_.empty()) return false;
  // Signs all of raw_, so it belongs right after Pack: a second call would take the first
  // signature as data.
  const std::vector<uint8_t> signature = key.Sign(raw_.data(), raw_.size());
  if (signature.empty() || raw_.size() + signature.size() > kMaxRawLength) return false;
  dataLen_ = uint16_t(raw_.size());
  raw_.insert(raw_.end(), signature.begin(), signature.end());
  return true;
}

bool AuthFamilyBuffer::Unpack(const uint8_t* bytes, std::size_t length) {
  Clear();
  if (bytes == nullptr || length == 0) return false;
  // DataLen is 16 bits wide: longer input is refused, never cut.
  if (length > kMaxRawLength) return false;
  if (length < MinLength(true)) return false;
  const uint16_t family = uint16_t(bytes[0] | bytes[1] << 8);
  if (family != Family()) return false;
  raw_.assign(bytes, bytes + length);
  // Steps over the family number; the two 32-bit reads then move the cursor from 2 to 10, which is
  // kHeaderLength.
  dataLen_ = 2;
  uint32_t issue = 0, expire = 0;
  Read32(issue);
  Read32(expire);
  issueTime_ = issue;
  expireTime_ = expire;
  dataLen_ = uint16_t(kHeaderLength);
  // The strict comparison with raw_.size() demands at least one signature byte after the fields.
  if (UnpackFields() && dataLen_ >= kHeaderLength && dataLen_ < raw_.size()) return true;
  Clear();
  ClearFields();
  return false;
}

bool AuthFamilyBuffer::Pack() {
  // Drops the old bytes and any signature; the times stay, as they are written next.
  Clear();
  Append16(Family());
  Append32(issueTime_);
  Append32(expireTime_);
  if (!PackFields() || raw_.size() > kMaxRawLength) {
    Clear();
    return false;
  }
  dataLen_ = uint16_t(raw_.size());
  return true;
}

bool AuthFamilyBuffer::Read16(uint16_t& value) {
  if (std::size_t(dataLen_) + 2 > raw_.size()) return false;
  value = uint16_t(raw_[dataLen_] | raw_[dataLen_ + 1] << 8);
  dataLen_ = uint16_t(dataLen_ + 2);
  return true;
}

bool AuthFamilyBuffer::Read32(uint32_t& value) {
  // The sum is made in size_t, because 65534 + 4 would wrap in 16 bits and pass the check.
  if (std::size_t(dataLen_) + 4 > raw_.size()) return false;
  value = uint32_t(raw_[dataLen_]) | uint32_t(raw_[dataLen_ + 1]) << 8 | uint32_t(raw_[dataLen_ + 2]) << 16 |
          uint32_t(raw_[dataLen_ + 3]) << 24;
  dataLen_ = uint16_t(dataLen_ + 4);
  return true;
}

void AuthFamilyBuffer::Append16(uint16_t value) {
  raw_.push_back(uint8_t(value));
  raw_.push_back(uint8_t(value >> 8));
}

void AuthFamilyBuffer::Append32(uint32_t value) {
  for (int i = 0; i < 4; ++i) raw_.push_back(uint8_t(value >> (8 * i)));
}

void AuthFamilyBuffer::DumpTime(std::ostream& out, uint32_t t) {
  const time_t when = time_t(t);
  char text[32];
  struct tm parts;
  if (localtime_r(&when, &parts) != nullptr && asctime_r(&parts, text) != nullptr) {
    out << text;
  } else {
    // asctime_r ends its text with a newline, so the fallback keeps the line structure.
    out << "\n";
  }
}

}  // namespace ZEVAuth

namespace ZEVAuth {

// The header is read and written by Unpack and Pack; the base has no fields.
bool AuthFamilyBuffer::PackFields() { return true; }

bool AuthFamilyBuffer::UnpackFields() { return true; }

}  // namespace ZEVAuth
