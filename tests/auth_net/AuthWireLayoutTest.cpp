// What the client puts on the wire, byte for byte, against tables written
// from the message layouts. The testbed records every message it receives;
// the sealed parts are opened with the testbed's own keys.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "AuthEntryPoints.h"
#include "AuthRecords.h"
#include "TestbedProcess.h"
#include "crypt/BlowfishKey.h"
#include "crypt/ElGamalPrivateKey.h"

using namespace authnettest;
using namespace zevauth;

namespace {

using Bytes = std::vector<uint8_t>;

// One row of a layout table: a little-endian number of `size` bytes.
struct Field {
  size_t size;
  uint64_t value;
};

Bytes layout(std::initializer_list<Field> fields) {
  Bytes out;
  for (const Field& f : fields)
    for (size_t i = 0; i < f.size; ++i) out.push_back(uint8_t(f.value >> (8 * i)));
  return out;
}

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes units(const std::u16string& text) {
  Bytes out;
  for (char16_t u : text) out.insert(out.end(), {uint8_t(u), uint8_t(u >> 8)});
  return out;
}

// A text of the login data and the profile request: a 16-bit count of
// UTF-16 units, then the units.
Bytes text16(const std::u16string& text) { return layout({{2, text.size()}}) + units(text); }

Bytes slice(const Bytes& b, size_t from, size_t n) {
  return from + n <= b.size() ? Bytes(b.begin() + long(from), b.begin() + long(from + n)) : Bytes();
}

uint64_t number(const Bytes& b, size_t at, size_t size) {
  uint64_t v = 0;
  for (size_t i = 0; i < size && at + i < b.size(); ++i) v |= uint64_t(b[at + i]) << (8 * i);
  return v;
}

ZEVCryptMini::ElGamalPrivateKey testbedKey(const std::string& name) {
  std::ifstream in(std::string(ZEV_TESTBED_KEYS) + "/" + name, std::ios::binary);
  const Bytes der((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ZEVCryptMini::ElGamalPrivateKey key;
  key.Set(uint16_t(der.size()), der.data());
  return key;
}

Bytes plainOf(const ZEVCryptMini::SecureBytes& s) { return Bytes(s.begin(), s.end()); }

class AuthWireLayout : public ::testing::Test {
 protected:
  void SetUp() override { ResetClientForTests(); }
  void TearDown() override { ResetClientForTests(); }
  int Login(const std::u16string& member, const std::u16string& password, const std::u16string& newPassword,
            uint32_t create) {
    auto request = loginRequest(member, password, newPassword, create);
    std::vector<uint8_t> result(16, 0);
    return AuthLogin(request.data(), result.data());
  }

  // The next recorded message, which must come from `server`.
  Bytes Next(const char* server) {
    EXPECT_LT(next_, received_.size()) << "no message left for " << server;
    if (next_ >= received_.size()) return {};
    const ReceivedMessage& m = received_[next_++];
    EXPECT_EQ(m.server, server) << "message " << next_;
    return m.bytes;
  }

  // A login request: fixed fields, then the session key sealed for the
  // authentication server's 1024-bit key (one block: 4 + 2 * 128 bytes) and
  // the login data sealed with it; returns the opened login data.
  Bytes OpenLoginRequest(const Bytes& m) {
    const size_t e = 4 + 2 * 128;
    EXPECT_EQ(slice(m, 0, 16), layout({{4, m.size()}, {4, 201}, {4, 3}, {2, 7}, {2, e}}));
    EXPECT_EQ(slice(m, 16, 4), layout({{4, 1}}));  // one ElGamal block
    const ZEVCryptMini::SecureBytes sessionKey = testbedKey("authserver.der").Decrypt(m.data() + 16, e);
    EXPECT_EQ(sessionKey.size(), 8u);
    if (sessionKey.size() != 8 || m.size() <= 16 + e) return {};
    ZEVCryptMini::BlowfishKey session(8, sessionKey.data());
    return plainOf(session.Decrypt(m.data() + 16 + e, m.size() - 16 - e));
  }

  // Message 50, then 52; returns the profile session key that 52 proves.
  Bytes CheckPeerAuthentication(const Bytes& certificate) {
    const Bytes m50 = Next("profile");
    EXPECT_EQ(m50, layout({{2, 16 + certificate.size()}, {4, 203}, {4, 50}, {1, 1}, {1, 1}, {2, 1},
                           {2, certificate.size()}}) + certificate);
    const Bytes m52 = Next("profile");
    const size_t n = size_t(number(m52, 10, 2));
    EXPECT_EQ(slice(m52, 0, 12), layout({{2, 12 + n}, {4, 203}, {4, 52}, {2, n}}));
    EXPECT_EQ(m52.size(), 12 + n);
    if (m52.size() != 12 + n) return {};
    // Inside: the session key with its 16-bit length, then the 8-byte challenge.
    const Bytes proof = plainOf(testbedKey("profileserver.der").Decrypt(m52.data() + 12, n));
    const size_t keyLength = size_t(number(proof, 0, 2));
    EXPECT_EQ(proof.size(), 2 + keyLength + 8);
    return slice(proof, 2, keyLength);
  }

  // A profile request: the 16-bit prefix, 12, then the request sealed with
  // the profile session key; returns the opened request.
  Bytes OpenProfileRequest(const Bytes& sessionKey) {
    const Bytes m = Next("profile");
    EXPECT_EQ(slice(m, 0, 3), layout({{2, m.size()}, {1, 12}}));
    if (m.size() <= 3 || sessionKey.empty()) return {};
    ZEVCryptMini::BlowfishKey session(uint16_t(sessionKey.size()), sessionKey.data());
    return plainOf(session.Decrypt(m.data() + 3, m.size() - 3));
  }

  std::vector<ReceivedMessage> received_;
  size_t next_ = 0;
};

TEST_F(AuthWireLayout, EveryMessageMatchesItsLayout) {
  TestbedOptions options;
  options.record = true;
  TestbedProcess server(options);
  ASSERT_TRUE(server.Running());
  auto init = initRecord("", 2000, 2000, 20000);
  ASSERT_EQ(AuthInit(init.data()), 0);
  AuthAddDirServer(server.DirAddress().c_str());
  ASSERT_EQ(Login(u"nina", u"pass-word", u"", 1), 0);
  ASSERT_EQ(Login(u"nina", u"pass-word", u"new-word", 0), 0);
  int size = 0;
  ASSERT_EQ(AuthGetCertificate(nullptr, &size), 0);
  Bytes certificate(static_cast<size_t>(size), 0);
  ASSERT_EQ(AuthGetCertificate(certificate.data(), &size), 0);
  // Fields given out of order go out in ascending field number.
  auto create = profileRecord((1u << 7) | (1u << 2));
  putText(create, fieldOffset(7), u"Lyon");
  putText(create, fieldOffset(2), u"Nina");
  ASSERT_EQ(AuthCreateProfile(create.data()), 0);
  auto read = profileRecord((1u << 2) | (1u << 7));
  int mask = 0;
  ASSERT_EQ(AuthReadProfile(read.data(), &mask), 0);
  int held = 0;
  ASSERT_EQ(AuthQueryProfile(0x05, &held), 0);
  received_ = server.Received();

  const std::u16string authPath = u"/KestrinServers/Auth", profilePath = u"/KestrinServers/Profile";
  EXPECT_EQ(Next("dir"), layout({{4, 17 + 2 * authPath.size()}, {1, 5}, {2, 2}, {2, 102}, {4, 0x04000002}, {2, 0},
                                 {2, authPath.size()}}) + units(authPath));
  EXPECT_EQ(Next("auth"), layout({{4, 12}, {4, 201}, {4, 1}}));
  // Login data: BlockId, 1, create flag, member, community, 0, password,
  // new password, 0.
  EXPECT_EQ(OpenLoginRequest(Next("auth")), layout({{2, 7}, {1, 1}, {1, 1}}) + text16(u"nina") +
                                                 text16(u"Kestrin") + layout({{2, 0}}) + text16(u"pass-word") +
                                                 text16(u"") + layout({{2, 0}}));
  EXPECT_EQ(OpenLoginRequest(Next("auth")), layout({{2, 7}, {1, 1}, {1, 0}}) + text16(u"nina") +
                                                 text16(u"Kestrin") + layout({{2, 0}}) + text16(u"pass-word") +
                                                 text16(u"new-word") + layout({{2, 0}}));
  EXPECT_EQ(Next("dir"), layout({{4, 17 + 2 * profilePath.size()}, {1, 5}, {2, 2}, {2, 102}, {4, 0x04000002},
                                 {2, 0}, {2, profilePath.size()}}) + units(profilePath));

  // Profile request: kind 5, service 7, type, mask; create and update then
  // the number of fields and their texts.
  Bytes key = CheckPeerAuthentication(certificate);
  EXPECT_EQ(OpenProfileRequest(key),
            layout({{1, 5}, {2, 7}, {2, 0}, {4, 0x84}, {1, 2}}) + text16(u"Nina") + text16(u"Lyon"));
  key = CheckPeerAuthentication(certificate);
  EXPECT_EQ(OpenProfileRequest(key), layout({{1, 5}, {2, 7}, {2, 4}, {4, 0x84}}));
  key = CheckPeerAuthentication(certificate);
  EXPECT_EQ(OpenProfileRequest(key), layout({{1, 5}, {2, 7}, {2, 6}, {4, 0x05}}));
  EXPECT_EQ(next_, received_.size()) << "more messages than expected";
}

}  // namespace
