/*
 * Checks how a certificate is read from bytes, packed, signed, verified, compared and printed.
 * Hand-made byte strings test the parser's limits, while certificates signed with real keys test
 * the whole path from issuing to reading back. Both sorts rest on one layout: 22 fixed bytes, the
 * key, then a signature that DataLen does not count.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "Auth1Certificate.h"
#include "Auth1PublicKeyBlock.h"
#include "SignedBufferFixtures.h"

using authtest::Bytes;
using ZEVAuth::Auth1Certificate;

namespace {

// The member key is the one being certified and the service key is the issuer's. They are loaded
// once for the suite and shared, so a test must not change them.
class Certificates : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    member = new ZEVCryptMini::ElGamalPrivateKey(authtest::loadPrivateKey("elgamal-512-120.der"));
    service = new ZEVCryptMini::ElGamalPrivateKey(authtest::loadPrivateKey("elgamal-1024-160.der"));
  }
  static void TearDownTestSuite() {
    delete member;
    delete service;
  }
  static ZEVCryptMini::ElGamalPrivateKey* member;
  static ZEVCryptMini::ElGamalPrivateKey* service;
};

ZEVCryptMini::ElGamalPrivateKey* Certificates::member = nullptr;
ZEVCryptMini::ElGamalPrivateKey* Certificates::service = nullptr;

// Certificate bytes by hand: header, fields, a key length and key bytes, a signature.
Bytes certificateBytes(uint16_t family, uint16_t keyLength, std::size_t keyBytes, std::size_t signatureBytes) {
  // The fixed part is 22 bytes: a 10-byte header, two 32-bit ids, the 16-bit trust level and the
  // 16-bit key length. keyLength is what the buffer claims and keyBytes what it holds, so the two
  // can be made to disagree.
  Bytes out = authtest::header(family, 1, 2);
  authtest::append32(out, 5);
  authtest::append32(out, 6);
  authtest::append16(out, 7);
  authtest::append16(out, keyLength);
  out.resize(out.size() + keyBytes + signatureBytes, 0x30);
  return out;
}

}  // namespace

TEST_F(Certificates, UnpackTable) {
  struct Case {
    const char* what;
    Bytes bytes;
    bool ok;
  };
  // A certificate needs at least one byte after its key. The row claiming 20 key bytes needs 42
  // before the signature but has 35 in all. The 0xFFFF row needs 22 + 65535 = 65557, which is 21
  // in 16 bits and would seem to fit its 62 bytes. The accepted rows carry filler as signature,
  // since Unpack does not verify it.
  const Case cases[] = {
      {"fields, empty key, signature", certificateBytes(1, 0, 0, 4), true},
      {"fields and key, signature", certificateBytes(1, 9, 9, 1), true},
      {"no signature (22 bytes)", certificateBytes(1, 0, 0, 0), false},
      {"key fills the rest, no signature", certificateBytes(1, 9, 9, 0), false},
      {"family 2", certificateBytes(2, 0, 0, 4), false},
      {"key runs past the end", certificateBytes(1, 20, 9, 4), false},
      {"key length wraps 16-bit DataLen", certificateBytes(1, 0xFFFF, 0, 40), false},
      {"shorter than the fixed fields", Bytes(21, 1), false},
      {"longer than DataLen can address", certificateBytes(1, 0, 0, 70000), false},
  };
  for (const auto& c : cases) {
    Auth1Certificate cert;
    EXPECT_EQ(cert.Unpack(c.bytes.data(), c.bytes.size()), c.ok) << c.what;
    // Raw() doubles as the sign of success: it is filled after a good Unpack and empty after a
    // refused one.
    EXPECT_EQ(cert.Raw().empty(), !c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(cert.UserId(), 5u);
      EXPECT_EQ(cert.CommunityId(), 6u);
      EXPECT_EQ(cert.TrustLevel(), 7u);
      EXPECT_EQ(cert.IssueTime(), 1u);
      EXPECT_EQ(cert.ExpireTime(), 2u);
    } else {
      EXPECT_EQ(cert.DataLen(), 0u) << c.what;
      EXPECT_EQ(cert.UserId(), 0u) << c.what;  // nothing of a malformed buffer stays
    }
  }
  // A null buffer is refused even with a length that would cover the fixed fields.
  EXPECT_FALSE(Auth1Certificate().Unpack(nullptr, 30));
}

TEST_F(Certificates, SignedCertificateRoundTripsAndVerifies) {
  const Auth1Certificate issued = authtest::signedCertificate(5, *member, *service);
  ASSERT_FALSE(issued.Raw().empty());
  // This constructor unpacks the bytes, so the checks below see what a receiver would read and not
  // the issuer's own object.
  Auth1Certificate read(issued.Raw().data(), issued.Raw().size());
  ASSERT_FALSE(read.Raw().empty());
  EXPECT_EQ(read.UserId(), 5u);
  EXPECT_EQ(read.PublicKey(), member->GetPublicKey());
  EXPECT_EQ(read.DataLen(), 22 + member->GetPublicKey().Length());
  EXPECT_TRUE(read.Verify(service->GetPublicKey()));
  // The key inside the certificate is not the one that signed it, so it must not verify it.
  EXPECT_FALSE(read.Verify(member->GetPublicKey()));
  EXPECT_EQ(read.Compare(issued), 0);
  // Any changed byte of the signed part or the signature fails.
  for (std::size_t at : {std::size_t(2), std::size_t(11), std::size_t(30), read.Raw().size() - 1}) {
    Bytes tampered = read.Raw();
    tampered[at] ^= 0x04;
    Auth1Certificate changed(tampered.data(), tampered.size());
    EXPECT_FALSE(changed.Verify(service->GetPublicKey())) << at;
  }
  // The certified key works: it verifies the member's own signature.
  const Bytes challenge = authtest::bytesOf("server challenge");
  const Bytes answer = member->Sign(challenge.data(), challenge.size());
  EXPECT_TRUE(read.PublicKey().Verify(answer.data(), answer.size(), challenge.data(), challenge.size()));
}

TEST_F(Certificates, PackRefusesIncompleteFields) {
  // Each certificate lacks one thing: a user id, a community id or a key. Zero counts as not set
  // for both ids.
  Auth1Certificate noUser(0, 1, 0), noCommunity(1, 0, 0), noKey(1, 1, 0);
  noUser.SetPublicKey(member->GetPublicKey());
  noCommunity.SetPublicKey(member->GetPublicKey());
  EXPECT_FALSE(noUser.Pack());
  EXPECT_FALSE(noCommunity.Pack());
  EXPECT_FALSE(noKey.Pack());
  EXPECT_FALSE(noKey.Sign(*service));  // nothing packed
  EXPECT_FALSE(Auth1Certificate().Verify(service->GetPublicKey()));
}

TEST_F(Certificates, CompareTable) {
  // These certificates are never packed or signed, so Compare has to work from the fields alone.
  // The keys are plain short byte strings, enough to order by.
  auto cert = [](uint32_t user, uint32_t community, uint32_t issue, uint32_t expire, const Bytes& key) {
    Auth1Certificate c(user, community, 0);
    c.SetIssueTime(issue);
    c.SetExpireTime(expire);
    ZEVCryptMini::ElGamalPublicKey k;
    k.Set(uint16_t(key.size()), key.data());
    c.SetPublicKey(k);
    return c;
  };
  const Bytes keyA{1, 2, 3}, keyB{1, 2, 4}, keyShort{1, 2};
  struct Case {
    const char* what;
    Auth1Certificate a, b;
    int want;
  };
  // The times give their difference: expiry 10 against 13 is -3, although UserId 9 against 5
  // points the other way. The ids give -1 when smaller but the difference when larger, so 5
  // against 9 is -1 and 9 against 5 is 4. Differences too large for 32 signed bits stop at
  // INT32_MAX instead of turning negative.
  const Case cases[] = {
      {"UserId 5 against 9", cert(5, 1, 0, 0, keyA), cert(9, 1, 0, 0, keyA), -1},
      {"UserId 9 against 5", cert(9, 1, 0, 0, keyA), cert(5, 1, 0, 0, keyA), 4},
      {"CommunityId smaller", cert(5, 2, 0, 0, keyA), cert(5, 7, 0, 0, keyA), -1},
      {"CommunityId larger", cert(5, 7, 0, 0, keyA), cert(5, 2, 0, 0, keyA), 5},
      {"ExpireTime first", cert(9, 1, 0, 10, keyA), cert(5, 1, 0, 13, keyA), -3},
      {"IssueTime after ExpireTime", cert(9, 1, 20, 10, keyA), cert(5, 1, 8, 10, keyA), 12},
      {"times far apart keep their sign", cert(1, 1, 0, 0xF0000000, keyA), cert(1, 1, 0, 1, keyA), INT32_MAX},
      {"UserIds far apart keep their sign", cert(0xFFFFFFFF, 1, 0, 0, keyA), cert(1, 1, 0, 0, keyA), INT32_MAX},
      {"key bytes smaller", cert(5, 1, 0, 0, keyA), cert(5, 1, 0, 0, keyB), -1},
      {"key bytes larger", cert(5, 1, 0, 0, keyB), cert(5, 1, 0, 0, keyA), 1},
      {"shorter key first", cert(5, 1, 0, 0, keyShort), cert(5, 1, 0, 0, keyA), -1},
      {"equal", cert(5, 1, 0, 0, keyA), cert(5, 1, 0, 0, keyA), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.a.Compare(c.b), c.want) << c.what;
  // Against another class only the common header counts.
  ZEVAuth::Auth1PublicKeyBlock block(3);
  EXPECT_EQ(cert(5, 1, 0, 0, keyA).Compare(block), 0);
}

TEST_F(Certificates, Dump) {
  // Dump writes the times as calendar text, so the zone is fixed before the expected strings can
  // match.
  authtest::useUtc();
  const Auth1Certificate issued = authtest::signedCertificate(5, *member, *service);
  std::ostringstream out;
  issued.Dump(out);
  std::ostringstream want;
  want << "(AuthCert1 RawLen=" << issued.Raw().size() << " DataLen=" << issued.DataLen() << "\n"
       << "  Family=1\n"
       << "  IssueTime=Sun Sep  9 01:46:40 2001\n"
       << "  ExpireTime=Mon Sep 10 01:46:40 2001\n"
       << "  UserId=5 CommunityId=77 TrustLevel=3\n"
       << "  PublicKey=)";
  EXPECT_EQ(out.str(), want.str());
}
