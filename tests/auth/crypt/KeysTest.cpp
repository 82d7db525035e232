/*
 * Checks the key classes that wrap raw bytes and the ElGamal engine. A key takes its bytes through
 * Set, and the ElGamal keys then encrypt, decrypt, sign and verify with what those bytes describe.
 * Failure shows as an empty result, not as an error code, so several tests look for emptiness.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "AuthTestSupport.h"
#include "crypt/ElGamalPrivateKey.h"
#include "crypt/ElGamalPublicKey.h"
#include "crypt/RawKey.h"

using authtest::Bytes;
using ZEVCryptMini::ElGamalPrivateKey;
using ZEVCryptMini::ElGamalPublicKey;
using ZEVCryptMini::RawKey;

namespace {

// The length parameter is 16 bits wide, so a helper key must stay below 65536 bytes.
RawKey rawKey(const Bytes& bytes) {
  RawKey key;
  key.Set(uint16_t(bytes.size()), bytes.data());
  return key;
}

ElGamalPrivateKey privateKey(const char* fixture) {
  const Bytes der = authtest::readFixture(fixture);
  ElGamalPrivateKey key;
  key.Set(uint16_t(der.size()), der.data());
  return key;
}

}  // namespace

TEST(RawKey, ValidityAndSet) {
  RawKey key;
  EXPECT_FALSE(key.IsValid());
  // The empty key is held as one zero byte, hence a length of 1 and not 0.
  EXPECT_EQ(key.Length(), 1u);
  key.Set(3, Bytes{1, 2, 3}.data());
  EXPECT_TRUE(key.IsValid());
  // Source and destination are the same buffer here, so Set must not release or overwrite its
  // bytes before it has read them.
  key.Set(key.Length(), key.Bytes());  // its own bytes: unchanged
  EXPECT_EQ(key.Length(), 3u);
  key.Set(0, Bytes{1}.data());
  EXPECT_FALSE(key.IsValid());
  key.Set(1, Bytes{0}.data());  // one zero byte is the empty key
  EXPECT_FALSE(key.IsValid());
  std::ostringstream dump;
  rawKey({1, 2, 3}).Dump(dump);
  EXPECT_EQ(dump.str(), "");
}

TEST(RawKey, Order) {
  struct Case {
    Bytes a, b;
    bool less, equal;
  };
  const Case cases[] = {
      {{1, 2}, {1, 3}, true, false},
      {{1, 2}, {1, 2, 0}, true, false},
      {{0xFF}, {0x01, 0x00}, false, false},  // unsigned bytes first, then length
      {{5, 5}, {5, 5}, false, true},
  };
  // The 0xFF case would come out as less if bytes were compared as signed, since 0xFF would then
  // be -1.
  for (const auto& c : cases) {
    EXPECT_EQ(rawKey(c.a) < rawKey(c.b), c.less);
    EXPECT_EQ(rawKey(c.a) == rawKey(c.b), c.equal);
  }
}

TEST(ElGamalKeys, PrivateKeyDecryptsWhatItsPublicKeyEncrypts) {
  ElGamalPrivateKey key = privateKey("elgamal-1024-160.der");
  ElGamalPublicKey& publicKey = key.GetPublicKey();
  // The private key's DER is enough to produce the public key, byte for byte as in its own
  // fixture.
  EXPECT_EQ(Bytes(publicKey.Bytes(), publicKey.Bytes() + publicKey.Length()),
            authtest::readFixture("elgamal-1024-160.pub.der"));
  const Bytes data = authtest::bytesOf("session key bytes");
  const Bytes sealed = publicKey.Encrypt(data.data(), data.size());
  ASSERT_FALSE(sealed.empty());
  const auto opened = key.Decrypt(sealed.data(), sealed.size());
  EXPECT_EQ(Bytes(opened.begin(), opened.end()), data);
  const Bytes signature = key.Sign(data.data(), data.size());
  EXPECT_TRUE(publicKey.Verify(signature.data(), signature.size(), data.data(), data.size()));
  // A copy has its own engine and works the same.
  ElGamalPublicKey copy = publicKey;
  EXPECT_TRUE(copy.Verify(signature.data(), signature.size(), data.data(), data.size()));
  EXPECT_FALSE(copy.Verify(signature.data(), signature.size(), nullptr, 0));
}

// The engine itself turns empty data into a 4-byte count, but the key classes return nothing at
// all for it. A caller therefore cannot tell empty input from failure by the result.
TEST(ElGamalKeys, EmptyInputsGiveEmptyResults) {
  ElGamalPrivateKey key = privateKey("elgamal-512-120.der");
  const Bytes four{0, 0, 0, 0};
  EXPECT_TRUE(key.Decrypt(four.data(), 4).empty());
  EXPECT_TRUE(key.Sign(nullptr, 0).empty());
  EXPECT_TRUE(key.GetPublicKey().Encrypt(nullptr, 0).empty());
}

TEST(ElGamalKeys, UnreadableDerIsValidButUseless) {
  const Bytes junk = authtest::bytesOf("junk");
  ElGamalPublicKey key;
  key.Set(uint16_t(junk.size()), junk.data());
  // Validity looks at the raw bytes, not at whether they parse as a key.
  EXPECT_TRUE(key.IsValid());
  EXPECT_TRUE(key.Encrypt(junk.data(), junk.size()).empty());
  ElGamalPrivateKey privateOne;
  privateOne.Set(uint16_t(junk.size()), junk.data());
  EXPECT_TRUE(privateOne.Sign(junk.data(), junk.size()).empty());
  // No public key can be drawn from junk, so the inner one stays the empty key of length 1.
  EXPECT_EQ(privateOne.GetPublicKey().Length(), 1u);
  key.Create(0);
  EXPECT_FALSE(key.IsValid());
}

TEST(ElGamalKeys, CopiesDrawTheirOwnRandomness) {
  // A copied engine would repeat the original's exponents, and two cipher
  // texts with one exponent give away the ratio of their plain texts.
  ElGamalPrivateKey key = privateKey("elgamal-512-120.der");
  ElGamalPrivateKey keyCopy = key;
  const Bytes data = authtest::bytesOf("same data");
  EXPECT_NE(key.Sign(data.data(), data.size()), keyCopy.Sign(data.data(), data.size()));
  ElGamalPublicKey& publicKey = key.GetPublicKey();
  ElGamalPublicKey publicCopy = publicKey;
  const Bytes a = publicKey.Encrypt(data.data(), data.size());
  const Bytes b = publicCopy.Encrypt(data.data(), data.size());
  EXPECT_NE(a, b);
  // The copies share the key numbers but not the random stream, so one copy opens what the other
  // sealed.
  const auto back = keyCopy.Decrypt(b.data(), b.size());
  EXPECT_EQ(Bytes(back.begin(), back.end()), data);
}
