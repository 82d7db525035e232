/*
 * Checks the Blowfish cipher from the single block up to the key class. Published vectors and
 * Nettle confirm the block and CBC steps. On these rests the block format: a four-byte
 * little-endian length, the data and zero padding, encrypted in CBC mode with a fixed
 * initialisation vector. The format is rebuilt by hand from Nettle blocks, and forged length
 * fields probe what decryption accepts. The last tests cover how BlowfishKey creates, copies and
 * clears its key bytes.
 */
#include <gtest/gtest.h>
#include <nettle/blowfish.h>

#include <cstring>
#include <string>

#include "AuthTestSupport.h"
#include "crypt/BlowfishCipher.h"
#include "crypt/BlowfishKey.h"
#include "crypt/RandomGenerator.h"

using authtest::Bytes;
using authtest::fromHex;
using authtest::toHex;
using ZEVCryptMini::BlowfishCipher;
using ZEVCryptMini::BlowfishKey;

namespace {

// A refused key is reported as a failure, but the test goes on with an unkeyed cipher.
BlowfishCipher keyed(const Bytes& key) {
  BlowfishCipher cipher;
  EXPECT_TRUE(cipher.SetKey(key));
  return cipher;
}

// Cipher text of a hand-made plain text whose length field says `length`.
Bytes withLengthField(const BlowfishCipher& cipher, std::size_t total, int32_t length) {
  // The filler is not zero, so the acceptance test also shows that the padding's content plays no
  // part in the decision.
  Bytes plain(total, 0xEE);
  // Going through uint32_t gives negative lengths their two's complement bytes: -1 becomes four
  // 0xFF bytes.
  for (int i = 0; i < 4; ++i) plain[i] = uint8_t(uint32_t(length) >> (8 * i));
  // Encrypts in place under the format's own vector but without its framing, so the length field
  // can lie. The total must be a multiple of 8.
  cipher.EncryptCbc(BlowfishCipher::BlockFormatIv(), plain.data(), plain.size());
  return plain;
}

const char* kCbcKey = "0123456789abcdeff0e1d2c3b4a59687";

}  // namespace

TEST(Blowfish, PublishedBlockVectors) {
  struct Vector {
    const char *key, *plain, *cipher;
  };
  const Vector vectors[] = {
      {"0000000000000000", "0000000000000000", "4ef997456198dd78"},
      {"ffffffffffffffff", "ffffffffffffffff", "51866fd5b85ecb8a"},
      {"3000000000000000", "1000000000000001", "7d856f9a613063f2"},
      {"1111111111111111", "1111111111111111", "2466dd878b963c9d"},
      {"0123456789abcdef", "1111111111111111", "61f9c3802281b096"},
      {"1111111111111111", "0123456789abcdef", "7d0cc630afda1ec7"},
      {"fedcba9876543210", "0123456789abcdef", "0aceab0fc6a0a28d"},
  };
  for (const auto& v : vectors) {
    const BlowfishCipher cipher = keyed(fromHex(v.key));
    Bytes block = fromHex(v.plain);
    // Works in place, so the decryption below starts from the cipher text just checked and must
    // bring back the plain text.
    cipher.EncryptBlock(block.data());
    EXPECT_EQ(toHex(block), v.cipher) << v.key;
    cipher.DecryptBlock(block.data());
    EXPECT_EQ(toHex(block), v.plain) << v.key;
  }
}

TEST(Blowfish, PublishedCbcVector) {
  const BlowfishCipher cipher = keyed(fromHex(kCbcKey));
  Bytes data = authtest::bytesOf("7654321 Now is the time for ");
  // The text has 28 bytes; four zero bytes fill the fourth block, because EncryptCbc works on
  // whole blocks and adds no padding itself.
  data.resize(32, 0);
  BlowfishCipher::Block iv;
  const Bytes ivBytes = fromHex("fedcba9876543210");
  std::copy(ivBytes.begin(), ivBytes.end(), iv.begin());
  cipher.EncryptCbc(iv, data.data(), data.size());
  EXPECT_EQ(toHex(data), "6b77b4d63006dee605b156e27403979358deb9e7154616d959f1652bd5ff92cc");
  cipher.DecryptCbc(iv, data.data(), data.size());
  EXPECT_EQ(std::string(data.begin(), data.begin() + 28), "7654321 Now is the time for ");
}

TEST(Blowfish, MatchesNettleForEveryKeyLength) {
  ZEVCryptMini::RandomGenerator generator(authtest::bytesOf("blowfish keys"));
  // These are all the key lengths SetKey accepts. The generator has a fixed seed, so a failing
  // length fails again on the next run.
  for (std::size_t length = 5; length <= 56; ++length) {
    Bytes key(length), block(8);
    generator.NextBytes(key.data(), key.size());
    generator.NextBytes(block.data(), block.size());
    blowfish_ctx ctx;
    blowfish_set_key(&ctx, key.size(), key.data());
    Bytes want(8);
    // Nettle must read the plain block before EncryptBlock overwrites it.
    blowfish_encrypt(&ctx, 8, want.data(), block.data());
    const BlowfishCipher cipher = keyed(key);
    cipher.EncryptBlock(block.data());
    EXPECT_EQ(toHex(block), toHex(want)) << "key length " << length;
  }
}

TEST(Blowfish, KeyLengthLimits) {
  BlowfishCipher cipher;
  EXPECT_FALSE(cipher.SetKey(Bytes(4, 1)));
  EXPECT_TRUE(cipher.SetKey(Bytes(5, 1)));
  EXPECT_TRUE(cipher.SetKey(Bytes(56, 1)));
  EXPECT_FALSE(cipher.SetKey(Bytes(57, 1)));
  // The 56-byte key was accepted before, so this shows that a refused key also drops the earlier
  // one.
  EXPECT_FALSE(cipher.IsKeyed());
  const Bytes data = authtest::bytesOf("hello");
  BlowfishKey longKey(57, Bytes(57, 1).data());
  EXPECT_TRUE(longKey.Encrypt(data.data(), data.size()).empty());
  BlowfishKey fullKey(56, Bytes(56, 1).data());
  // Four length bytes and five data bytes make 9, padded to 16.
  EXPECT_EQ(fullKey.Encrypt(data.data(), data.size()).size(), 16u);
}

TEST(BlowfishBlockFormat, PinnedKnownAnswer) {
  // Pins the fixed initialisation vector and the framing: changing either
  // breaks every stored and exchanged message.
  BlowfishCipher cipher = keyed(fromHex(kCbcKey));
  Bytes out;
  // The 16 data bytes and the length field make 20, padded to 24 bytes or 48 hex digits.
  ASSERT_TRUE(cipher.EncryptBlockFormat(authtest::bytesOf("ZEV block format"), out));
  EXPECT_EQ(toHex(out), "e017263b8e547e15c4a731ad7b19ba0ffed0de3b73a07ecc");
}

TEST(BlowfishBlockFormat, MatchesNettleCbcOverTheFrame) {
  const Bytes key = fromHex(kCbcKey);
  BlowfishCipher cipher = keyed(key);
  blowfish_ctx ctx;
  blowfish_set_key(&ctx, key.size(), key.data());
  for (std::size_t length : {1, 4, 11, 12, 13, 100}) {
    Bytes data(length);
    for (std::size_t i = 0; i < length; ++i) data[i] = uint8_t(i * 31 + 7);
    // The lengths stay below 256, so the other three length bytes are zero.
    Bytes frame{uint8_t(length), 0, 0, 0};
    frame.insert(frame.end(), data.begin(), data.end());
    // Padding adds 1 to 8 bytes, never none: 12 data bytes make a frame of 16, which still grows
    // to 24.
    frame.resize(frame.size() + 8 - frame.size() % 8, 0);
    auto chain = BlowfishCipher::BlockFormatIv();
    for (std::size_t at = 0; at < frame.size(); at += 8) {
      // CBC by hand: chain holds the previous cipher block, or the vector at first. It is mixed
      // with the plain block and encrypted in place, then becomes both the output and the next
      // link.
      for (int i = 0; i < 8; ++i) chain[i] ^= frame[at + i];
      blowfish_encrypt(&ctx, 8, chain.data(), chain.data());
      std::memcpy(frame.data() + at, chain.data(), 8);
    }
    Bytes out;
    ASSERT_TRUE(cipher.EncryptBlockFormat(data, out));
    EXPECT_EQ(toHex(out), toHex(frame)) << length;
  }
}

TEST(BlowfishBlockFormat, LengthsAndRoundTrip) {
  BlowfishKey key(16, fromHex(kCbcKey).data());
  // The size is the data length plus 4, taken up to the next higher multiple of 8. Three bytes
  // make 7 and fit one block; four make exactly 8 and take a second block.
  for (auto [length, size] : {std::pair{1, 8}, {3, 8}, {4, 16}, {12, 24}, {13, 24}, {20, 32}}) {
    Bytes data(std::size_t(length), 0);  // zero bytes survive as data, not padding
    data.back() = 0x42;
    const Bytes cipherText = key.Encrypt(data.data(), data.size());
    EXPECT_EQ(cipherText.size(), std::size_t(size)) << length;
    const auto back = key.Decrypt(cipherText.data(), cipherText.size());
    EXPECT_EQ(Bytes(back.begin(), back.end()), data) << length;
    // The vector is fixed, so the same data gives the same cipher text.
    EXPECT_EQ(key.Encrypt(data.data(), data.size()), cipherText);
  }
  EXPECT_TRUE(key.Encrypt(nullptr, 0).empty());
  EXPECT_TRUE(key.Decrypt(nullptr, 0).empty());
}

// A length is accepted when it is not negative and lies from total - 12 to total - 4, which leaves
// 0 to 8 bytes of padding. For 16 bytes that is 4 to 12, for 8 bytes 0 to 4. The extreme values
// check that the comparison does not overflow.
TEST(BlowfishBlockFormat, DecryptAcceptanceWindow) {
  BlowfishCipher cipher = keyed(fromHex(kCbcKey));
  struct Case {
    std::size_t total;
    int32_t length;
    bool ok;
  };
  const Case cases[] = {
      {8, -1, false}, {8, 0, true},   {8, 4, true},   {8, 5, false},  {16, 3, false}, {16, 4, true},
      {16, 12, true}, {16, 13, false}, {24, 11, false}, {24, 12, true}, {24, 20, true}, {24, 21, false},
      {16, INT32_MIN, false}, {16, INT32_MAX, false},
  };
  for (const auto& c : cases) {
    ZEVCryptMini::SecureBytes out;
    const Bytes text = withLengthField(cipher, c.total, c.length);
    EXPECT_EQ(cipher.DecryptBlockFormat(text, out), c.ok) << c.total << "/" << c.length;
    if (c.ok) {
      EXPECT_EQ(out.size(), std::size_t(c.length));
    }
  }
  ZEVCryptMini::SecureBytes out;
  EXPECT_FALSE(cipher.DecryptBlockFormat(Bytes{}, out));
  // 12 bytes are not whole blocks.
  EXPECT_FALSE(cipher.DecryptBlockFormat(Bytes(12, 0), out));
  BlowfishCipher unkeyed;
  EXPECT_FALSE(unkeyed.DecryptBlockFormat(Bytes(8, 0), out));
  Bytes encrypted;
  EXPECT_FALSE(unkeyed.EncryptBlockFormat(Bytes(3, 0), encrypted));
}

TEST(BlowfishKey, CreateAndEmptyKey) {
  BlowfishKey key;
  EXPECT_FALSE(key.IsValid());
  ZEVCryptMini::RandomGenerator generator(authtest::bytesOf("session"));
  // Length 0 asks for the default of 8 bytes.
  key.Create(0, generator);
  EXPECT_EQ(key.Length(), 8u);
  EXPECT_TRUE(key.IsValid());
  const Bytes data = authtest::bytesOf("profile request");
  const Bytes sealed = key.Encrypt(data.data(), data.size());
  EXPECT_FALSE(sealed.empty());
  // The key bytes alone must be enough to open the message in a second object.
  BlowfishKey copy(key.Length(), key.Bytes());
  const auto opened = copy.Decrypt(sealed.data(), sealed.size());
  EXPECT_EQ(Bytes(opened.begin(), opened.end()), data);
  // Length 0 in Set clears the key, unlike in Create, and later encryption returns nothing.
  key.Set(0, data.data());
  EXPECT_FALSE(key.IsValid());
  EXPECT_TRUE(key.Encrypt(data.data(), data.size()).empty());
  // A length with a null pointer makes the constructor create a random key of that length.
  BlowfishKey fresh(16, nullptr);
  EXPECT_EQ(fresh.Length(), 16u);
  EXPECT_TRUE(fresh.IsValid());
  // Each Create draws from a freshly seeded generator.
  BlowfishKey other(16, nullptr);
  EXPECT_FALSE(other == fresh);
}
