/*
 * Exercises the ElGamal engine with answers computed by a separate script, with round trips, and
 * with broken cipher texts, signatures and keys. The known-answer tests seed the engine's random
 * generator, so the same cipher text or signature comes out on each run. The fixture tests load a
 * 2048-bit private key first, and their expected sizes rest on its 256-byte block. Hand-built DER
 * keys reach cases that the fixture keys do not show.
 */
#include <gtest/gtest.h>

#include <string>

#include "AuthTestSupport.h"
#include "crypt/BigInteger.h"
#include "crypt/DerWriter.h"
#include "crypt/ElGamalEngine.h"
#include "crypt/RandomGenerator.h"

using authtest::Bytes;
using authtest::fromHex;
using authtest::toHex;
using ZEVCryptMini::BigInteger;
using ZEVCryptMini::ElGamalEngine;
using ZEVCryptMini::RandomGenerator;
using ZEVCryptMini::SecureBytes;

namespace {

// Decrypt fills a SecureBytes, which is a different type from Bytes, so the content is copied
// before it is compared.
Bytes plainOf(const SecureBytes& s) { return Bytes(s.begin(), s.end()); }

// A key DER made of arbitrary numbers (not a real group).
Bytes keyDer(std::initializer_list<BigInteger> numbers) {
  ZEVCryptMini::DerWriter writer;
  // The order of the numbers is the key format: p, q, g, y, and for a private key x as the fifth.
  // The sequence is wrapped after the last one so that it encloses them all.
  for (const auto& n : numbers) writer.AppendInteger(n);
  writer.WrapSequence();
  return writer.Bytes();
}

class ElGamal2048 : public ::testing::Test {
protected:
  void SetUp() override {
    // A failed ASSERT in SetUp keeps the test body from running, so no test goes on with an engine
    // that has no key.
    ASSERT_TRUE(engine.ReadPrivateKey(authtest::readFixture("elgamal-2048-224.der")));
    ASSERT_EQ(engine.BlockSize(), 256u);
  }
  ElGamalEngine engine;
};

}  // namespace

// In each row, column 1 names the key fixture, column 2 is the generator seed, column 3 the
// message and column 4 the expected cipher text.
TEST(ElGamalKnownAnswers, EncryptMatchesIndependentScriptAndDecrypts) {
  const auto rows = authtest::knownAnswers("encrypt");
  ASSERT_EQ(rows.size(), 18u);
  for (const auto& row : rows) {
    SCOPED_TRACE(row[1] + " message " + row[3].substr(0, 20));
    ElGamalEngine engine(RandomGenerator(fromHex(row[2])));
    ASSERT_TRUE(engine.ReadPrivateKey(authtest::readFixture(row[1] + ".der")));
    Bytes cipher;
    ASSERT_TRUE(engine.Encrypt(fromHex(row[3]), cipher));
    EXPECT_EQ(toHex(cipher), row[4] == "-" ? "" : row[4]);
    SecureBytes plain;
    // Decrypts the table's cipher text, not the one just made, so decryption is checked
    // independently of Encrypt.
    ASSERT_TRUE(engine.Decrypt(fromHex(row[4]), plain));
    EXPECT_EQ(plainOf(plain), fromHex(row[3]));
  }
}

// The two tables are paired by position: the digest in row i is computed with the q of the key
// named in row i of the signatures. Reordering one table alone breaks the test.
TEST(ElGamalKnownAnswers, SignaturesAndDigestNumbersMatchIndependentScript) {
  const auto signs = authtest::knownAnswers("sign");
  const auto digests = authtest::knownAnswers("digest");
  ASSERT_EQ(signs.size(), 15u);
  ASSERT_EQ(digests.size(), 15u);
  for (std::size_t i = 0; i < signs.size(); ++i) {
    const auto& row = signs[i];
    SCOPED_TRACE(row[1] + " message " + row[3].substr(0, 20));
    ElGamalEngine signer(RandomGenerator(fromHex(row[2])));
    ASSERT_TRUE(signer.ReadPrivateKey(authtest::readFixture(row[1] + ".der")));
    Bytes signature;
    ASSERT_TRUE(signer.Sign(fromHex(row[3]), signature));
    EXPECT_EQ(toHex(signature), row[4]);
    // A second engine that holds just the public key shows that verifying needs nothing from the
    // signer.
    ElGamalEngine verifier;
    ASSERT_TRUE(verifier.ReadPublicKey(authtest::readFixture(row[1] + ".pub.der")));
    EXPECT_TRUE(verifier.Verify(fromHex(row[3]), signature));
    EXPECT_EQ(toHex(ElGamalEngine::DigestNumber(fromHex(digests[i][2]), verifier.Q()).toBytes()),
              // toBytes adds a zero byte before a set top bit; the script does not.
              toHex(BigInteger::fromBytes(fromHex(digests[i][3])).toBytes()));
  }
}

// A block carries k - 3 = 253 data bytes and costs 2k = 512 cipher bytes after a 4-byte count. So
// 506 bytes take two blocks (4 + 1024 = 1028) and 507 take three (1540), while empty data gives
// the bare count.
TEST_F(ElGamal2048, BlockBoundaries) {
  struct Case {
    std::size_t length;
    std::size_t size;
  };
  for (const auto& c : {Case{0, 4}, Case{1, 516}, Case{253, 516}, Case{254, 1028}, Case{506, 1028}, Case{507, 1540}}) {
    Bytes data(c.length);
    // The pattern repeats after 256 bytes but blocks hold 253, so neighbouring blocks differ and a
    // swap would show. It also starts with a zero byte, which has to survive the trip through a
    // number.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i);
    Bytes cipher;
    ASSERT_TRUE(engine.Encrypt(data, cipher));
    EXPECT_EQ(cipher.size(), c.size) << c.length;
    // The count is stored with its low byte first, so cipher[0] holds the whole count for these
    // sizes.
    EXPECT_EQ(cipher[0], uint8_t((c.size - 4) / 512));
    SecureBytes plain;
    ASSERT_TRUE(engine.Decrypt(cipher, plain));
    EXPECT_EQ(plainOf(plain), data);
  }
}

TEST_F(ElGamal2048, MalformedCipherTextsFail) {
  Bytes cipher;
  ASSERT_TRUE(engine.Encrypt(authtest::bytesOf("secret"), cipher));
  SecureBytes plain;
  // The text is one block of 516 bytes; a count of 2 would need 1028.
  Bytes twoBlocksSaid = cipher;
  twoBlocksSaid[0] = 2;
  EXPECT_FALSE(engine.Decrypt(twoBlocksSaid, plain));
  // 4 + 2kN wraps to 4 in 32 bits for N = 2^23 and k = 256.
  Bytes wrapping = cipher;
  // Low byte first, 00 00 80 00 reads as 0x00800000 = 2^23, and 2 * 256 * 2^23 is exactly 2^32. A
  // size check in 32 bits would expect 4 bytes and let the block loop run far past the end.
  wrapping[0] = 0;
  wrapping[1] = 0;
  wrapping[2] = 0x80;
  wrapping[3] = 0;
  EXPECT_FALSE(engine.Decrypt(wrapping, plain));
  // Three bytes cannot hold the 4-byte count.
  EXPECT_FALSE(engine.Decrypt(Bytes{1, 0, 0}, plain));
  // A negative count means no data.
  EXPECT_TRUE(engine.Decrypt(Bytes{0xFF, 0xFF, 0xFF, 0xFF}, plain));
  EXPECT_TRUE(plain.empty());
  // a = 0 has no inverse.
  Bytes zeroA = cipher;
  // The number a fills bytes 4 to 259, directly after the count.
  std::fill(zeroA.begin() + 4, zeroA.begin() + 4 + 256, 0);
  EXPECT_FALSE(engine.Decrypt(zeroA, plain));
}

TEST_F(ElGamal2048, TamperedBlockDoesNotGiveTheData) {
  const Bytes data = authtest::bytesOf("challenge secret");
  Bytes cipher;
  ASSERT_TRUE(engine.Encrypt(data, cipher));
  // The offsets hit a (byte 10), the middle of b (byte 360) and the last byte of b.
  for (std::size_t at : {std::size_t(10), std::size_t(4 + 256 + 100), cipher.size() - 1}) {
    Bytes tampered = cipher;
    tampered[at] ^= 0x01;
    SecureBytes plain;
    // Both outcomes pass: Decrypt may refuse the block, or return something other than the data.
    if (engine.Decrypt(tampered, plain)) {
      EXPECT_NE(plainOf(plain), data) << at;
    }
  }
}

TEST_F(ElGamal2048, CountByteAboveBlockRoomFails) {
  // One block made by hand with r = 1: a = g, b = y * m, where m's count byte is k - 2.
  for (unsigned count : {253u, 254u, 255u}) {
    Bytes plainBlock(255, 0);
    plainBlock[254] = uint8_t(count);
    const BigInteger m = BigInteger::fromBytes(plainBlock);
    const BigInteger b = (engine.Y() * m) % engine.P();
    Bytes cipher{1, 0, 0, 0};
    cipher.resize(4 + 512);
    // Both numbers are written at the full 256 bytes, leading zeros included, because b must start
    // at byte 260 whatever the size of g.
    engine.G().toFixedBytes(cipher.data() + 4, 256);
    b.toFixedBytes(cipher.data() + 4 + 256, 256);
    SecureBytes plain;
    EXPECT_EQ(engine.Decrypt(cipher, plain), count <= 253) << count;
  }
}

TEST_F(ElGamal2048, SignatureChecks) {
  const Bytes data = authtest::bytesOf("certificate body");
  Bytes signature;
  ASSERT_TRUE(engine.Sign(data, signature));
  ASSERT_EQ(signature.size(), 56u);  // 2 * byte length of a 224-bit q
  EXPECT_TRUE(engine.Verify(data, signature));
  Bytes changed = data;
  changed[3] ^= 1;
  EXPECT_FALSE(engine.Verify(changed, signature));
  Bytes badS = signature;
  // The signature is r followed by s, 28 bytes each, so its last byte belongs to s.
  badS.back() ^= 1;
  EXPECT_FALSE(engine.Verify(data, badS));
  Bytes zeroR = signature;
  std::fill(zeroR.begin(), zeroR.begin() + 28, 0);
  EXPECT_FALSE(engine.Verify(data, zeroR));
  // The length has to match exactly; 55 bytes are refused.
  EXPECT_FALSE(engine.Verify(data, Bytes(signature.begin(), signature.end() - 1)));
  EXPECT_FALSE(engine.Verify(data, Bytes{}));
  // Two signatures of the same data differ (fresh nonce) and both verify.
  Bytes again;
  ASSERT_TRUE(engine.Sign(data, again));
  EXPECT_NE(again, signature);
  EXPECT_TRUE(engine.Verify(data, again));
}

TEST(ElGamalEngine, WithoutKeyEverythingFails) {
  ElGamalEngine engine;
  Bytes out;
  SecureBytes plain;
  EXPECT_FALSE(engine.Encrypt(Bytes{1}, out));
  // Four zero bytes are a valid cipher text of no blocks, so the missing private key is what makes
  // this fail.
  EXPECT_FALSE(engine.Decrypt(Bytes{0, 0, 0, 0}, plain));
  EXPECT_FALSE(engine.Sign(Bytes{1}, out));
  EXPECT_FALSE(engine.Verify(Bytes{1}, Bytes{}));
  EXPECT_FALSE(engine.WritePublicKey(out));
  ASSERT_TRUE(engine.ReadPublicKey(authtest::readFixture("elgamal-1024-160.pub.der")));
  EXPECT_FALSE(engine.Sign(Bytes{1}, out));
  EXPECT_FALSE(engine.Decrypt(Bytes{0, 0, 0, 0}, plain));
  // A failed read also drops the key loaded before it; the engine does not fall back to the old
  // one.
  EXPECT_FALSE(engine.ReadPublicKey(authtest::bytesOf("not a key")));
  EXPECT_FALSE(engine.HasPublicKey());
}

TEST(ElGamalEngine, BlockFormatRefusesModuliWithoutWholeBytes) {
  ElGamalEngine real;
  ASSERT_TRUE(real.ReadPrivateKey(authtest::readFixture("elgamal-512-120.der")));
  // The same group numbers with p cut to 509 bits (k = 63, a and b would be cut)
  // and to 24 bits (k = 3: no room for data).
  for (unsigned bits : {509u, 24u}) {
    // The shift is 3 for 509 bits and 488 for 24 bits. It may leave an even number, so bit 0 is
    // set to keep the modulus odd.
    BigInteger p = real.P() >> (512 - bits);
    p.setBit(0);
    ElGamalEngine engine;
    // Reading accepts numbers that form no real group, and x = 12345 does not have to match y; the
    // refusal comes later, from the block functions.
    ASSERT_TRUE(engine.ReadPrivateKey(keyDer({p, real.Q(), real.G(), real.Y(), BigInteger(int64_t(12345))})));
    Bytes out;
    SecureBytes plain;
    EXPECT_FALSE(engine.Encrypt(Bytes{1, 2, 3}, out)) << bits;
    // For k = 3 the length is right, 4 + 2 * 3 = 10 bytes, so the refusal there is not a matter of
    // size.
    EXPECT_FALSE(engine.Decrypt(Bytes{1, 0, 0, 0, 9, 9, 9, 9, 9, 9}, plain)) << bits;
    // Signatures do not use the block format and keep working.
    EXPECT_TRUE(engine.Sign(Bytes{1, 2, 3}, out)) << bits;
  }
}

TEST(ElGamalEngine, OversizedModulusIsRefused) {
  // 2^9000 + 1 is an odd number of 9001 bits.
  const BigInteger huge = (BigInteger::one() << 9000) + BigInteger::one();
  ElGamalEngine engine;
  EXPECT_FALSE(engine.ReadPublicKey(keyDer({huge, BigInteger(int64_t(7)), BigInteger(int64_t(2)), BigInteger(int64_t(4))})));
  // A default BigInteger is zero, and a modulus of zero is refused at reading too.
  EXPECT_FALSE(engine.ReadPublicKey(keyDer({BigInteger(), BigInteger(int64_t(7)), BigInteger(int64_t(2)), BigInteger(int64_t(4))})));
}

TEST(ElGamalEngine, DegenerateKeysGiveNoSignature) {
  // MD5("abc") from RFC 1321's test suite: with g = 0 and p equal to the
  // digest number, every nonce gives r = 0, so only the retry limit ends it.
  const BigInteger digestOfAbc = BigInteger::fromBytes(fromHex("900150983cd24fb0d6963f7d28e17f72"));
  // At 131 bits this q is wider than the 128-bit MD5 digest, so the digest number stays equal to
  // the p chosen above.
  const BigInteger wideQ = (BigInteger::one() << 130) + BigInteger::one();
  const BigInteger one = BigInteger::one();
  struct Case {
    const char* what;
    Bytes der;
  };
  const Case cases[] = {
      {"q of 4 leaves no nonce", keyDer({BigInteger(int64_t(23)), BigInteger(int64_t(4)), BigInteger(int64_t(2)),
                                         BigInteger(int64_t(3)), BigInteger(int64_t(5))})},
      {"r = 0 for every nonce", keyDer({digestOfAbc, wideQ, BigInteger(), one, one})},
  };
  for (const auto& c : cases) {
    ElGamalEngine engine;
    ASSERT_TRUE(engine.ReadPrivateKey(c.der)) << c.what;
    // Starts non-empty so that the last check proves a failed Sign clears the output.
    Bytes signature{1};
    EXPECT_FALSE(engine.Sign(authtest::bytesOf("abc"), signature)) << c.what;
    EXPECT_TRUE(signature.empty()) << c.what;
  }
}
