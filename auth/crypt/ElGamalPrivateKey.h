#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "crypt/ElGamalEngine.h"
#include "crypt/ElGamalPublicKey.h"
#include "crypt/PrivateKeyBase.h"

namespace ZEVCryptMini {

// An ElGamal private key: DER {p, q, g, y, x} bytes (wiped when replaced or
// freed), the engine that read them and the public key derived from it.
// A copy gets an engine of its own.
class ElGamalPrivateKey : public PrivateKeyBase {
public:
  ElGamalPrivateKey();
  ElGamalPrivateKey(const ElGamalPrivateKey& other);
  ElGamalPrivateKey& operator=(const ElGamalPrivateKey& other);
  ~ElGamalPrivateKey() override;

  // The empty key.
  void Create(uint16_t length) override;
  // Copies the bytes, then reads them as a DER private key.
  void Set(uint16_t length, const uint8_t* bytes) override;

  // Writes the engine's public form into the derived key and returns it.
  ElGamalPublicKey& GetPublicKey() override;
  SecureBytes Decrypt(const uint8_t* data, std::size_t length) override;
  std::vector<uint8_t> Sign(const uint8_t* data, std::size_t length) override;

  // The engine holding the key's numbers (sizes, flags).
  const ElGamalEngine& Engine() const { return *engine_; }

  // Draws the signing and encryption randomness from the given generator
  // from now on (known-answer tests).
  void UseGenerator(RandomGenerator generator);

private:
  std::unique_ptr<ElGamalEngine> engine_;
  ElGamalPublicKey publicKey_;
};

}  // namespace ZEVCryptMini
