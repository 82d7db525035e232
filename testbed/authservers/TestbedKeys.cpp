/*
 * Reads private keys from DER files, gives the time used to date certificates, and assembles an
 * oversized key from fixed integers. That key is first written as DER and then parsed into a
 * public key object.
 */
#include "TestbedKeys.h"

#include <ctime>
#include <fstream>
#include <iterator>

#include "crypt/BigInteger.h"
#include "crypt/DerWriter.h"

namespace testbed {

bool loadKey(const std::string& path, ZEVCryptMini::ElGamalPrivateKey& key) {
  std::ifstream in(path, std::ios::binary);
  const Bytes der((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A missing file yields no bytes and ends here just like an empty one.
  if (der.empty()) return false;
  key.Set(uint16_t(der.size()), der.data());
  return key.IsValid();
}

uint32_t now() { return uint32_t(std::time(nullptr)); }

Bytes oversizedKeyDer(bool withPrivate) {
  using ZEVCryptMini::BigInteger;
  ZEVCryptMini::DerWriter writer;
  // The top bit of 2^4103 + 1 is at position 4103, hence 4104 bits.
  writer.AppendInteger((BigInteger::one() << 4103) + BigInteger::one());
  writer.AppendInteger((BigInteger::one() << 160) + BigInteger(int64_t(7)));
  writer.AppendInteger(BigInteger(int64_t(2)));
  writer.AppendInteger(BigInteger(int64_t(3)));
  if (withPrivate) writer.AppendInteger(BigInteger(int64_t(5)));
  writer.WrapSequence();
  return writer.Bytes();
}

ZEVCryptMini::ElGamalPublicKey oversizedPublicKey() {
  const Bytes der = oversizedKeyDer(false);
  ZEVCryptMini::ElGamalPublicKey key;
  key.Set(uint16_t(der.size()), der.data());
  return key;
}


}  // namespace testbed
