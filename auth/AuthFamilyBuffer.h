#pragma once
// Signed buffers issued by the service's servers: a little-endian header
// (Family, IssueTime, ExpireTime), the class's fields, then a signature over
// everything before it. Clients unpack and verify; servers and tests pack
// and sign.

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

#include "crypt/PrivateKeyBase.h"
#include "crypt/PublicKeyBase.h"

namespace ZEVAuth {

class AuthFamilyBuffer {
public:
  // DataLen is 16 bits wide, so no buffer may be longer than this.
  static constexpr std::size_t kMaxRawLength = 0xFFFF;
  static constexpr std::size_t kHeaderLength = 10;

  virtual ~AuthFamilyBuffer() = default;

  // Three-way comparison with another buffer: negative, zero or positive.
  virtual int Compare(const AuthFamilyBuffer& other) const;
  // True when the signature checks with the key.
  virtual bool Verify(const ZEVCryptMini::PublicKeyBase& key) const;
  // The family number of the class.
  virtual uint16_t Family() const = 0;
  // A readable form, for logs and tests.
  virtual void Dump(std::ostream& out) const;
  // Smallest raw length: header and fixed fields only, or with the variable parts.
  virtual std::size_t MinLength(bool fixedOnly) const;
  // Appends the class's fields to the raw bytes.
  virtual bool PackFields() = 0;
  // Reads the class's fields at DataLen and advances it.
  virtual bool UnpackFields() = 0;
  // Makes everything so far the signed data and appends a signature.
  virtual bool Sign(ZEVCryptMini::PrivateKeyBase& key);

  // Replaces the content by a buffer read from raw bytes; true when
  // well-formed. Inputs longer than kMaxRawLength are refused.
  bool Unpack(const uint8_t* bytes, std::size_t length);
  // Writes the header and the fields as the raw bytes (the issuing side);
  // Sign then appends the signature.
  bool Pack();

  const std::vector<uint8_t>& Raw() const { return raw_; }
  uint32_t IssueTime() const { return issueTime_; }
  uint32_t ExpireTime() const { return expireTime_; }
  uint16_t DataLen() const { return dataLen_; }
  void SetIssueTime(uint32_t t) { issueTime_ = t; }
  void SetExpireTime(uint32_t t) { expireTime_ = t; }

protected:
  AuthFamilyBuffer() = default;
  AuthFamilyBuffer(const AuthFamilyBuffer&) = default;
  AuthFamilyBuffer& operator=(const AuthFamilyBuffer&) = default;

  void Clear();
  // Drops what a failed UnpackFields may have read.
  virtual void ClearFields() {}
  // Little-endian reads at DataLen that advance it; false past the end.
  bool Read16(uint16_t& value);
  bool Read32(uint32_t& value);
  void Append16(uint16_t value);
  void Append32(uint32_t value);
  // "Mon Jan  1 00:00:00 1970\n", as ctime writes it.
  static void DumpTime(std::ostream& out, uint32_t t);
  // Differences that may not fit an int keep their sign.
  static int Difference(int64_t a, int64_t b);

  std::vector<uint8_t> raw_;
  uint32_t issueTime_ = 0;
  uint32_t expireTime_ = 0;
  uint16_t dataLen_ = 0;
};

}  // namespace ZEVAuth
