#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "crypt/ElGamalEngine.h"
#include "crypt/PublicKeyBase.h"

namespace ZEVCryptMini {

// An ElGamal public key: DER {p, q, g, y} bytes and the engine that read
// them. Valid is about the bytes; a key whose DER did not read is valid but
// fails every operation. A copy gets an engine of its own.
class ElGamalPublicKey : public PublicKeyBase {
public:
  ElGamalPublicKey();
  ElGamalPublicKey(const ElGamalPublicKey& other);
  ElGamalPublicKey& operator=(const ElGamalPublicKey& other);
  // Takes the other's engine; the other is left an empty key.
  ElGamalPublicKey(ElGamalPublicKey&& other) noexcept;
  ElGamalPublicKey& operator=(ElGamalPublicKey&& other) noexcept;
  ~ElGamalPublicKey() override;

  // The empty key.
  void Create(uint16_t length) override;
  // Copies the bytes, then reads them as a DER public key.
  void Set(uint16_t length, const uint8_t* bytes) override;

  std::vector<uint8_t> Encrypt(const uint8_t* data, std::size_t length) override;
  bool Verify(const uint8_t* signature, std::size_t signatureLength, const uint8_t* data,
              std::size_t dataLength) const override;

  const ElGamalEngine& Engine() const { return *engine_; }

private:
  std::unique_ptr<ElGamalEngine> engine_;
};

}  // namespace ZEVCryptMini
