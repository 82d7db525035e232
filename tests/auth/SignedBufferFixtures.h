#pragma once
// Keys and signed buffers shared by the certificate and key-block tests.

#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "Auth1Certificate.h"
#include "AuthTestSupport.h"
#include "crypt/ElGamalPrivateKey.h"

namespace authtest {

inline ZEVCryptMini::ElGamalPrivateKey loadPrivateKey(const char* fixture) {
  const Bytes der = readFixture(fixture);
  ZEVCryptMini::ElGamalPrivateKey key;
  key.Set(uint16_t(der.size()), der.data());
  return key;
}

// The 10-byte header, little-endian.
inline Bytes header(uint16_t family, uint32_t issue, uint32_t expire) {
  Bytes out{uint8_t(family), uint8_t(family >> 8)};
  for (uint32_t v : {issue, expire}) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  }
  return out;
}

inline void append16(Bytes& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

inline void append32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// A certificate for the holder's key, signed by the issuer.
inline ZEVAuth::Auth1Certificate signedCertificate(uint32_t userId, ZEVCryptMini::ElGamalPrivateKey& holder,
                                                    ZEVCryptMini::ElGamalPrivateKey& issuer) {
  ZEVAuth::Auth1Certificate cert(userId, 77, 3);
  cert.SetIssueTime(1000000000);
  cert.SetExpireTime(1000086400);
  cert.SetPublicKey(holder.GetPublicKey());
  if (!cert.Pack() || !cert.Sign(issuer)) return ZEVAuth::Auth1Certificate();
  return cert;
}

// Dumps print times as ctime does, in the local zone: tests fix it to UTC.
inline void useUtc() {
  setenv("TZ", "UTC", 1);
  tzset();
}

}  // namespace authtest
