/*
 * Compares MD5 digests with published and precomputed values, feeding the input whole, in two
 * pieces, and across a copy of a half-finished state. Update may be called repeatedly and Final
 * ends the message. The lengths around 64 bytes matter most, because padding is decided there.
 */
#include <gtest/gtest.h>

#include <string>

#include "AuthTestSupport.h"
#include "crypt/MD5Digest.h"

using ZEVCryptMini::MD5Digest;

namespace {

struct Vector {
  std::string input;
  std::string digest;
};

// The test suite of RFC 1321.
const Vector kSuite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

std::string digestOf(const std::string& text) {
  MD5Digest md5;
  md5.Update(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return authtest::toHex(md5.Final());
}

}  // namespace

TEST(MD5Digest, Rfc1321Suite) {
  for (const auto& v : kSuite) EXPECT_EQ(digestOf(v.input), v.digest) << '"' << v.input << '"';
}

TEST(MD5Digest, SplitAtEveryOffsetAndFromACopy) {
  for (const auto& v : kSuite) {
    const auto* data = reinterpret_cast<const uint8_t*>(v.input.data());
    // Both ends are included, so an empty Update is tried before and after the data. In the
    // 80-byte input the splits fall on either side of the 64-byte block edge.
    for (std::size_t split = 0; split <= v.input.size(); ++split) {
      MD5Digest md5;
      md5.Update(data, split);
      // The copy must carry the partly filled block and the length so far, or its digest would
      // miss the first piece.
      MD5Digest copy = md5;
      copy.Update(data + split, v.input.size() - split);
      EXPECT_EQ(authtest::toHex(copy.Final()), v.digest) << "split " << split;
    }
  }
}

TEST(MD5Digest, PaddingBoundaryLengths) {
  // 55, 56, 63, 64 and 65 bytes move the length block into a second block.
  const std::string expected[] = {
      "ef1772b6dff9a122358552954ad0df65", "3b0c8ac703f828b04c6c197006d17218",
      "b06521f39153d618550606be297466d5", "014842d480b571495a4a0363793f7367",
      "c743a45e0d2e6a95cb859adae0248435"};
  // Padding adds at least 9 bytes, one marker and eight of length: 55 + 9 = 64 just fills one
  // block, while 56 + 9 = 65 needs a second.
  const std::size_t lengths[] = {55, 56, 63, 64, 65};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(digestOf(std::string(lengths[i], 'a')), expected[i]) << lengths[i];
}

TEST(MD5Digest, FinalStartsAnew) {
  MD5Digest md5;
  md5.Update(reinterpret_cast<const uint8_t*>("abc"), 3);
  EXPECT_EQ(authtest::toHex(md5.Final()), "900150983cd24fb0d6963f7d28e17f72");
  // The second Final gives the digest of empty input, so the first one reset the state.
  EXPECT_EQ(authtest::toHex(md5.Final()), "d41d8cd98f00b204e9800998ecf8427e");
}
