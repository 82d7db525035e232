/*
 * Turns a certificate's fields into bytes and back, orders certificates and prints them.
 * PackFields and UnpackFields run the base class's part first and then handle their own fields in
 * one shared order, so a change to one needs the same change to the other. Both work on the
 * inherited raw_, and dataLen_ marks how far the reading has come.
 */
#include "Auth1Certificate.h"

namespace ZEVAuth {

Auth1Certificate::Auth1Certificate(uint32_t userId, uint32_t communityId, uint16_t trustLevel)
    : userId_(userId), communityId_(communityId), trustLevel_(trustLevel) {}

// Delegating first sets the ids and trust level to zero, so they hold defined values however far
// Unpack gets.
Auth1Certificate::Auth1Certificate(const uint8_t* bytes, std::size_t length) : Auth1Certificate() {
  Unpack(bytes, length);
}

// The base class's order decides first, then user id, community id and key; trustLevel_ is not
// looked at here.
int Auth1Certificate::Compare(const AuthFamilyBuffer& other) const {
  const int base = AuthCertificateBase::Compare(other);
  if (base != 0) return base;
  const auto* cert = dynamic_cast<const Auth1Certificate*>(&other);
  if (cert == nullptr) return 0;
  if (userId_ != cert->userId_) return userId_ < cert->userId_ ? -1 : Difference(userId_, cert->userId_);
  if (communityId_ != cert->communityId_) {
    return communityId_ < cert->communityId_ ? -1 : Difference(communityId_, cert->communityId_);
  }
  if (publicKey_ < cert->publicKey_) return -1;
  return publicKey_ == cert->publicKey_ ? 0 : 1;
}

void Auth1Certificate::Dump(std::ostream& out) const {
  out << "(AuthCert1 RawLen=" << raw_.size() << " DataLen=" << dataLen_ << "\n";
  out << "  Family=" << Family() << "\n";
  out << "  IssueTime=";
  DumpTime(out, issueTime_);
  out << "  ExpireTime=";
  DumpTime(out, expireTime_);
  out << "  UserId=" << userId_ << " CommunityId=" << communityId_ << " TrustLevel=" << trustLevel_ << "\n";
  out << "  PublicKey=";
  publicKey_.Dump(out);
  out << ")";
}

std::size_t Auth1Certificate::MinLength(bool fixedOnly) const {
  return fixedOnly ? kFixedLength : kFixedLength + publicKey_.Length();
}

bool Auth1Certificate::PackFields() {
  if (!AuthCertificateBase::PackFields()) return false;
  // A default-built certificate has zero ids, so it cannot be packed until they are set.
  if (userId_ == 0 || communityId_ == 0 || publicKey_.Length() <= 1) return false;
  Append32(userId_);
  Append32(communityId_);
  Append16(trustLevel_);
  Append16(publicKey_.Length());
  raw_.insert(raw_.end(), publicKey_.Bytes(), publicKey_.Bytes() + publicKey_.Length());
  return true;
}

void Auth1Certificate::ClearFields() {
  // Nothing read from a malformed buffer stays in the object.
  userId_ = 0;
  communityId_ = 0;
  trustLevel_ = 0;
  publicKey_.Create(0);
}

bool Auth1Certificate::UnpackFields() {
  if (!AuthCertificateBase::UnpackFields()) return false;
  uint16_t keyLength = 0;
  if (!Read32(userId_) || !Read32(communityId_) || !Read16(trustLevel_) || !Read16(keyLength)) return false;
  // Summed in a wide type: a 16-bit sum could wrap and pass the check.
  const std::size_t end = std::size_t(dataLen_) + keyLength;
  // With dataLen_ 65530 and keyLength 10, end is 65540, where 16 bits would give 4.
  if (end > raw_.size()) return false;
  publicKey_.Set(keyLength, raw_.data() + dataLen_);
  dataLen_ = uint16_t(end);
  return true;
}

}  // namespace ZEVAuth
