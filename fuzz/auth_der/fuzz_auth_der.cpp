// Reads outside bytes as a DER key, both forms, as key blocks and logins do.
#include <cstddef>
#include <cstdint>
#include <span>

#include "crypt/BigInteger.h"
#include "crypt/DerReader.h"
#include "crypt/ElGamalEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  ZEVCryptMini::DerReader reader;
  ZEVCryptMini::BigInteger value;
  for (bool sequence : {true, false}) {
    if (reader.Start(bytes, sequence)) {
      for (int i = 0; i < 6 && reader.ReadInteger(value); ++i) {
      }
    }
  }
  ZEVCryptMini::ElGamalEngine engine;
  engine.ReadPublicKey(bytes);
  engine.ReadPrivateKey(bytes);
  return 0;
}
