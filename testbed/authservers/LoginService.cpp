// The testbed's authentication server (service 201): the key block and the
// login exchange.
#include "TestbedKeys.h"
#include "TestbedServer.h"
#include "WireBytes.h"

namespace testbed {

namespace {
// Key-block reply status for a request whose form differs.
constexpr int16_t kRefusedKeyBlockStatus = -4;

// The other members count only when ok is set; without it LoginReply answers with the malformed
// status.
struct LoginData {
  bool ok = false;
  bool create = false;
  std::u16string name, community, password, newPassword;
};

// The login data's form: the request's BlockId, 1, a create flag of 0 or 1,
// member name, community, 0, password, new password, 0, and nothing after.
LoginData readLoginData(std::span<const uint8_t> plain, uint16_t blockId) {
  Reader d{plain, 0};
  LoginData login;
  // On a wrong block id the && skips the next byte, which shifts the later reads. That does no
  // harm, because head is already false and the data is refused whatever they give.
  const bool head = d.u16() == blockId && d.u8() == 1;
  const uint8_t create = d.u8();
  login.name = d.text16();
  login.community = d.text16();
  const bool gap = d.u16() == 0;
  login.password = d.text16();
  login.newPassword = d.text16();
  const bool tail = d.u16() == 0;
  login.create = create == 1;
  // Only the member name has to be non-empty. An empty new password is accepted and means that no
  // change is asked for.
  login.ok = head && create <= 1 && gap && tail && d.atEnd() && !login.name.empty();
  return login;
}
}  // namespace

// Passes kind 3 on to LoginReply and answers everything else with a key-block reply: 201, 2, the
// status, 0 and, only for status 0, the raw key block.
Bytes TestbedServer::AuthReply(const Bytes& message, const Control& control) {
  Reader r{message, 4};
  const uint32_t service = r.u32(), kind = r.u32();
  if (service == 201 && kind == 3) return LoginReply(message, control);
  Bytes body;
  put32(body, 201);
  put32(body, 2);
  // The key-block request is exactly its 12 bytes.
  int16_t status = control.malformed == "keyblock-status" ? -3 : 0;
  // A refused form overrides the status asked for by the control, so -4 wins over -3.
  if (service != 201 || kind != 1 || !r.atEnd()) status = kRefusedKeyBlockStatus;
  put16(body, uint16_t(status));
  put16(body, 0);
  if (status != 0) return framed(body, 4);
  // Runs before the reply is built, so that the block asked for is the one sent.
  if (control.keyBlockId && control.keyBlockId != blockId_) UseBlock(control.keyBlockId);
  if (control.malformed == "keyblock-unsigned") {
    // A copy is signed again, with authKey_ instead of the verifierKey_ used for the oversized
    // block below, so keyBlock_ keeps its own signature. Pack comes before Sign, and the raw bytes
    // are taken last.
    ZEVAuth::Auth1PublicKeyBlock forged = keyBlock_;
    forged.Pack();
    forged.Sign(authKey_);
    putBytes(body, forged.Raw().data(), forged.Raw().size());
  } else if (control.malformed == "keyblock-bigkey") {
    ZEVAuth::Auth1PublicKeyBlock big(blockId_);
    big.SetIssueTime(now());
    big.SetExpireTime(now() + 86400);
    big.AddKey(oversizedPublicKey());
    big.Pack();
    big.Sign(verifierKey_);
    putBytes(body, big.Raw().data(), big.Raw().size());
  } else {
    putBytes(body, keyBlock_.Raw().data(), keyBlock_.Raw().size());
  }
  return framed(body, 4);
}

// Works through the request in stages, each needing the one before: block id, session key, login
// data, member. The first failure sets the status and texts, and such a reply ends after the
// texts.
Bytes TestbedServer::LoginReply(const Bytes& message, const Control& control) {
  if (control.keyBlockId && control.keyBlockId != blockId_) UseBlock(control.keyBlockId);
  // Position 12 is past the four leading bytes and the two 32-bit values AuthReply has read.
  Reader r{message, 12};
  const uint16_t blockId = r.u16();
  const uint16_t e = r.u16();
  const uint8_t* sealedKey = r.bytes(e);
  // Whatever follows the sealed key is the login data. A failed read gives 0 here, and the
  // malformed branch is taken before sealedKey is used.
  const size_t sealedLength = r.ok ? message.size() - r.pos : 0;

  int16_t status = 0;
  std::vector<std::string> texts;
  ZEVCryptMini::BlowfishKey session;
  LoginData login;
  if (!r.ok || e == 0 || sealedLength == 0) {
    status = kMalformedStatus;
    texts = {"Malformed login request"};
  } else if (control.malformed == "login-staleblock") {
    status = -1504;
    texts = {"Key block refused"};
  } else if (blockId != blockId_) {
    status = -1503;
    texts = {"Key block changed"};
  } else {
    const ZEVCryptMini::SecureBytes keyBytes = authKey_.Decrypt(sealedKey, e);
    if (keyBytes.size() != 8) {
      status = -1501;
      texts = {"Session key unreadable"};
    } else {
      session.Set(8, keyBytes.data());
      const ZEVCryptMini::SecureBytes plain = session.Decrypt(message.data() + r.pos, sealedLength);
      login = readLoginData(plain, blockId);
      if (!login.ok) {
        status = kMalformedStatus;
        texts = {"Malformed login data"};
      }
    }
  }

  // Looked up only while the status is 0. Each branch below either leaves member set or changes
  // the status, which the certificate's use of member->userId relies on.
  Member* member = status == 0 ? store_.Find(login.name, login.community) : nullptr;
  if (status != 0) {
  } else if (login.create) {
    if (member) {
      status = -1505;
      texts = {"Member name is taken"};
    } else {
      member = &store_.Add(login.name, login.community, login.password);
      store_.Save();
    }
  } else if (!member) {
    status = -1506;
    texts = {"Member", "not found"};
  } else if (member->passwordDigest != MemberStore::Digest(login.password)) {
    // A wrong password is not told apart from an unknown member (so the
    // service does not confirm names), and it is not a ban: the member may
    // try again.
    status = -1506;
    texts = {"Member name or password", "not recognized"};
  } else if (!login.newPassword.empty()) {
    // Reached only once the current password's digest has matched.
    member->passwordDigest = MemberStore::Digest(login.newPassword);
    store_.Save();
  }
  // The store may have changed by now: an account just created stays, although the reply says
  // -1506.
  if (control.malformed == "login-status") {
    status = -1506;
    texts = {"A", "BC"};
  }
  Bytes body;
  put32(body, 201);
  put32(body, 4);
  put16(body, uint16_t(status));
  body.push_back(uint8_t(texts.size()));
  for (const std::string& t : texts) putText8(body, t);
  if (status != 0) return framed(body, 4);

  ZEVAuth::Auth1Certificate certificate(member->userId, kCommunityId, kTrustLevel);
  certificate.SetIssueTime(now());
  certificate.SetExpireTime(now() + options_.certificateLifetime);
  certificate.SetPublicKey(static_cast<ZEVCryptMini::ElGamalPublicKey&>(memberKey_.GetPublicKey()));
  certificate.Pack();
  certificate.Sign(authKey_);
  // Switches blocks only after the certificate has been signed. The count that follows is 2 when
  // the new key block goes along as a type 3 entry, else 1.
  const bool handOver = control.handOverBlockId && control.handOverBlockId != blockId_ &&
                        UseBlock(control.handOverBlockId);
  body.push_back(handOver ? 2 : 1);
  body.push_back(control.malformed == "login-entrytype" ? 9 : 1);
  // The false length claims 65520 bytes, while the certificate's own bytes follow unchanged.
  put16(body, uint16_t(control.malformed == "login-entrylength" ? 0xFFF0 : certificate.Raw().size()));
  putBytes(body, certificate.Raw().data(), certificate.Raw().size());
  if (handOver) {
    body.push_back(3);
    put16(body, uint16_t(keyBlock_.Raw().size()));
    putBytes(body, keyBlock_.Raw().data(), keyBlock_.Raw().size());
  }

  // Two entries follow the leading 2: type 2 with the member key, whose public half is in the
  // certificate, and type 4 with the session key. Their lengths go low byte first, so 300 is
  // written as 2C 01.
  ZEVCryptMini::SecureBytes secret{2};
  secret.push_back(2);
  const ZEVCryptMini::RawKey& memberDer = memberKey_;
  const Bytes der = control.malformed == "login-bigkey" ? oversizedKeyDer(true)
                                                       : Bytes(memberDer.Bytes(), memberDer.Bytes() + memberDer.Length());
  secret.push_back(uint8_t(der.size()));
  secret.push_back(uint8_t(der.size() >> 8));
  secret.insert(secret.end(), der.begin(), der.end());
  secret.push_back(4);
  // The length covers the two zero bytes as well as the key: 2 + 8 = 10 for an 8-byte session key.
  const uint16_t echoLength = uint16_t(2 + session.Length());
  secret.insert(secret.end(), {uint8_t(echoLength), uint8_t(echoLength >> 8), 0, 0});
  const size_t echoAt = secret.size();
  secret.insert(secret.end(), session.Bytes(), session.Bytes() + session.Length());
  // Inverts the first byte of the echoed key before sealing, so the reply still decrypts but the
  // echo no longer matches.
  if (control.malformed == "login-echo") secret[echoAt] ^= 0xFF;
  Bytes sealed = session.Encrypt(secret.data(), secret.size());
  // Thirteen bytes are not a whole number of Blowfish's 8-byte blocks.
  if (control.malformed == "login-secret") sealed.assign(13, 0x33);
  putBytes(body, sealed.data(), sealed.size());
  return framed(body, 4);
}

}  // namespace testbed
