/*
 * Tests the signed list of server keys against which certificates are checked. Hand-built buffers
 * probe the parser, and a block of two real keys is signed, read back and used to verify
 * certificates from different issuers. The remaining tests cover packing without keys, the sort
 * order and the printed form.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "Auth1Certificate.h"
#include "Auth1PublicKeyBlock.h"
#include "SignedBufferFixtures.h"

using authtest::Bytes;
using ZEVAuth::Auth1Certificate;
using ZEVAuth::Auth1PublicKeyBlock;

namespace {

// Key-block bytes by hand: header, BlockId, NumKeys, keys of the given sizes
// (each claimed length, then the bytes actually present), a signature.
Bytes blockBytes(uint16_t numKeys, std::initializer_list<std::pair<uint16_t, std::size_t>> keys,
                 std::size_t signatureBytes) {
  // The fixed part is 14 bytes: the 10-byte header, BlockId and NumKeys. Each key then adds a
  // 16-bit length and its bytes.
  Bytes out = authtest::header(1, 1, 2);
  authtest::append16(out, 42);
  authtest::append16(out, numKeys);
  uint8_t fill = 1;
  for (auto [claimed, present] : keys) {
    authtest::append16(out, claimed);
    // Each key is filled with its own byte value, and may hold fewer bytes than it claims.
    out.insert(out.end(), present, fill++);
  }
  out.insert(out.end(), signatureBytes, 0x77);
  return out;
}

// first and second are the servers' keys that go into the block. member signs the block and is
// also the key certified in most of the certificates, but it is not in the list itself.
class KeyBlocks : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    member = new ZEVCryptMini::ElGamalPrivateKey(authtest::loadPrivateKey("elgamal-512-120.der"));
    first = new ZEVCryptMini::ElGamalPrivateKey(authtest::loadPrivateKey("elgamal-1024-160.der"));
    second = new ZEVCryptMini::ElGamalPrivateKey(authtest::loadPrivateKey("elgamal-2048-224.der"));
  }
  static void TearDownTestSuite() {
    delete member;
    delete first;
    delete second;
  }
  // A block of the two servers' keys, signed with the verifier (here: the member key).
  static Auth1PublicKeyBlock serversBlock() {
    Auth1PublicKeyBlock block(7);
    block.SetIssueTime(1000000000);
    block.SetExpireTime(1000086400);
    block.AddKey(first->GetPublicKey());
    block.AddKey(second->GetPublicKey());
    // EXPECT is used because ASSERT returns without a value, which a function returning a block
    // cannot do.
    EXPECT_TRUE(block.Pack());
    EXPECT_TRUE(block.Sign(*member));
    return block;
  }
  static ZEVCryptMini::ElGamalPrivateKey* member;
  static ZEVCryptMini::ElGamalPrivateKey* first;
  static ZEVCryptMini::ElGamalPrivateKey* second;
};

ZEVCryptMini::ElGamalPrivateKey* KeyBlocks::member = nullptr;
ZEVCryptMini::ElGamalPrivateKey* KeyBlocks::first = nullptr;
ZEVCryptMini::ElGamalPrivateKey* KeyBlocks::second = nullptr;

}  // namespace

TEST_F(KeyBlocks, UnpackTable) {
  struct Case {
    const char* what;
    Bytes bytes;
    bool ok;
    std::size_t keys;
  };
  // In the overrun row the third key's bytes start at offset 29 and claim 9, so they would end at
  // 38 in a buffer of 31. In the next row one byte is left where a length needs two. The 0xFFFF
  // key would end at 14 + 2 + 65535 = 65551, which is 15 in 16 bits and would seem to fit the 56
  // bytes present.
  const Case cases[] = {
      {"no keys, signature", blockBytes(0, {}, 3), true, 0},
      {"three keys, signature", blockBytes(3, {{4, 4}, {0, 0}, {2, 2}}, 1), true, 3},
      {"third key runs past the end", blockBytes(3, {{4, 4}, {5, 5}, {9, 2}}, 0), false, 0},
      {"third key's length missing", blockBytes(3, {{4, 4}, {5, 5}}, 1), false, 0},
      {"keys fill the rest, no signature", blockBytes(1, {{4, 4}}, 0), false, 0},
      {"key length wraps 16-bit DataLen", blockBytes(1, {{0xFFFF, 0}}, 40), false, 0},
      {"shorter than the fixed fields", blockBytes(0, {}, 0), false, 0},
  };
  for (const auto& c : cases) {
    Auth1PublicKeyBlock block;
    EXPECT_EQ(block.Unpack(c.bytes.data(), c.bytes.size()), c.ok) << c.what;
    // A refused buffer leaves no keys behind, even when the first two were read whole before the
    // third failed.
    EXPECT_EQ(block.NumKeys(), c.keys) << c.what;
    if (c.ok) {
      EXPECT_EQ(block.BlockId(), 42u) << c.what;
    }
  }
}

TEST_F(KeyBlocks, SignedBlockRoundTripsAndVerifiesCertificates) {
  const Auth1PublicKeyBlock issued = serversBlock();
  Auth1PublicKeyBlock block(issued.Raw().data(), issued.Raw().size());
  ASSERT_EQ(block.NumKeys(), 2u);
  EXPECT_TRUE(block.Verify(member->GetPublicKey()));
  // Being listed in the block does not make a key its signer: only the member key verifies it.
  EXPECT_FALSE(block.Verify(first->GetPublicKey()));
  EXPECT_EQ(block.Compare(issued), 0);

  // Certificates issued by either server verify; the second key is tried after the first fails.
  const Auth1Certificate byFirst = authtest::signedCertificate(5, *member, *first);
  const Auth1Certificate bySecond = authtest::signedCertificate(6, *member, *second);
  // Signed with the member key, which vouches for the block but is not one of its keys, so the
  // block must not accept the certificate.
  const Auth1Certificate byOther = authtest::signedCertificate(7, *first, *member);
  EXPECT_TRUE(block.VerifyCertificate(byFirst));
  EXPECT_TRUE(block.VerifyCertificate(bySecond));
  EXPECT_FALSE(block.VerifyCertificate(byOther));
  EXPECT_FALSE(block.VerifyCertificate(Auth1Certificate()));
  EXPECT_FALSE(Auth1PublicKeyBlock().VerifyCertificate(byFirst));

  const Bytes empty = blockBytes(0, {}, 3);
  Auth1PublicKeyBlock noKeys(empty.data(), empty.size());
  // Makes sure that the block was read, so that the refusal below comes from its having no keys
  // and not from a failed Unpack.
  ASSERT_FALSE(noKeys.Raw().empty());
  EXPECT_FALSE(noKeys.VerifyCertificate(byFirst));
}

TEST_F(KeyBlocks, PackRefusesNoKeys) {
  Auth1PublicKeyBlock block(1);
  // Stricter than Unpack, which accepts a key count of 0 in a received block.
  EXPECT_FALSE(block.Pack());
  EXPECT_TRUE(block.Raw().empty());
}

TEST_F(KeyBlocks, CompareTable) {
  // Only the fields that Compare looks at are set; the blocks are not packed or signed.
  auto block = [](uint16_t id, uint32_t expire, std::initializer_list<Bytes> keys) {
    Auth1PublicKeyBlock b(id);
    b.SetExpireTime(expire);
    for (const auto& bytes : keys) {
      ZEVCryptMini::ElGamalPublicKey k;
      k.Set(uint16_t(bytes.size()), bytes.data());
      b.AddKey(k);
    }
    return b;
  };
  const Bytes a{1, 2}, b{1, 3};
  struct Case {
    const char* what;
    Auth1PublicKeyBlock x, y;
    int want;
  };
  // The expiry times 5 and 7 give -2 before BlockId 9 against 1 is looked at, and BlockId 9
  // against 2 gives 7. Key lists are compared key by key: {1,2} sorts before {1,3}, so a list of
  // two keys can come before a list of one. Length decides only when the shorter list is a prefix
  // of the longer.
  const Case cases[] = {
      {"ExpireTime decides first", block(9, 5, {a}), block(1, 7, {a}), -2},
      {"BlockId difference", block(9, 5, {a}), block(2, 5, {a}), 7},
      {"key lists: smaller key first", block(1, 5, {a, b}), block(1, 5, {b}), -1},
      {"key lists: larger key", block(1, 5, {b}), block(1, 5, {a, b}), 1},
      {"key lists: prefix first", block(1, 5, {a}), block(1, 5, {a, b}), -1},
      {"equal", block(1, 5, {a, b}), block(1, 5, {a, b}), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.x.Compare(c.y), c.want) << c.what;
}

TEST_F(KeyBlocks, Dump) {
  authtest::useUtc();
  const Auth1PublicKeyBlock issued = serversBlock();
  std::ostringstream out;
  issued.Dump(out);
  std::ostringstream want;
  // The times are the two set in serversBlock, one day (86400 seconds) apart. Nothing is expected
  // after the key labels, though both keys are present.
  want << "(AuthPubKeyBlk1 RawLen=" << issued.Raw().size() << " DataLen=" << issued.DataLen() << "\n"
       << "  Family=1\n"
       << "  IssueTime=Sun Sep  9 01:46:40 2001\n"
       << "  ExpireTime=Mon Sep 10 01:46:40 2001\n"
       << "  BlockId=7 NumKeys=2\n"
       << "    Key1=\n"
       << "    Key2=\n";
  EXPECT_EQ(out.str(), want.str());
  std::ostringstream baseDump;
  // The qualified name runs the base class's own Dump, which gives the BlockId but neither the
  // times nor the number of keys.
  issued.AuthPublicKeyBlockBase::Dump(baseDump);
  EXPECT_EQ(baseDump.str(), "(RawLen=" + std::to_string(issued.Raw().size()) + " DataLen=" +
                                std::to_string(issued.DataLen()) + "  Family=1 BlockId=7)");
}
