#pragma once
// SHA-256, the digest the file manifest keeps per file. Plain data: copy a
// context to fork a running digest.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace shell {

class Sha256 {
 public:
  static constexpr size_t kSize = 32;
  using Digest = std::array<uint8_t, kSize>;

  Sha256() { Reset(); }
  // Starts a new digest.
  void Reset();
  // Absorbs length bytes.
  void Update(const void* data, size_t length);
  // The digest of everything absorbed; the context starts anew afterwards.
  Digest Final();

  // The digest of one buffer.
  static Digest Of(std::string_view data);
  // Lower-case hexadecimal text of a digest (64 characters).
  static std::string Hex(const Digest& digest);
  // Takes the processor's SHA instructions (where it has them) or the portable
  // rounds; both give the same digests. Returns whether the processor has them.
  static bool UseProcessorInstructions(bool use);

 private:
  void Transform(const uint8_t block[64]);
  // Whole blocks, by the processor's SHA instructions where it has them.
  void TransformBlocks(const uint8_t* blocks, size_t count);

  uint32_t state_[8];
  uint64_t bitCount_;
  uint8_t pending_[64];
  size_t pendingLength_;
};

}  // namespace shell
