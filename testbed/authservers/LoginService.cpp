// The testbed's authentication server (service 201): the key block and the
// login exchange.
#include "TestbedServer.h"
#include "TestbedKeys.h"
#include "WireBytes.h"

namespace testbed {

Bytes TestbedServer::AuthReply(const Bytes& message, const Control& control) {
  Reader r{message, 4};
  const uint32_t service = r.u32(), kind = r.u32();
  if (service != 201) return {};
  if (kind == 3) return LoginReply(message, control);
  if (kind != 1) return {};
  Bytes body;
  put32(body, 201);
  put32(body, 2);
  put16(body, uint16_t(control.malformed == "keyblock-status" ? -3 : 0));
  put16(body, 0);
  if (control.malformed == "keyblock-unsigned") {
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

Bytes TestbedServer::LoginReply(const Bytes& message, const Control& control) {
  Reader r{message, 12};
  r.u16();
  const uint16_t e = r.u16();
  const uint8_t* sealedKey = r.bytes(e);
  if (!r.ok) return {};
  const ZEVCryptMini::SecureBytes keyBytes = authKey_.Decrypt(sealedKey, e);
  ZEVCryptMini::BlowfishKey session(uint16_t(keyBytes.size()), keyBytes.data());
  const ZEVCryptMini::SecureBytes plain = session.Decrypt(message.data() + r.pos, message.size() - r.pos);
  const Bytes data(plain.begin(), plain.end());
  Reader d{data, 2};
  d.u8();
  const bool create = d.u8() == 1;
  const std::u16string name = d.text16(), community = d.text16();
  d.u16();
  const std::u16string password = d.text16(), newPassword = d.text16();

  int16_t status = 0;
  std::vector<std::string> texts;
  Member* member = store_.Find(name, community);
  if (!d.ok || name.empty()) {
    status = -1501;
    texts = {"Bad request"};
  } else if (create) {
    if (member) {
      status = -1505;
      texts = {"Member name is taken"};
    } else {
      member = &store_.Add(name, community, password);
      store_.Save();
    }
  } else if (!member) {
    status = -1506;
    texts = {"Member", "not found"};
  } else if (member->passwordDigest != MemberStore::Digest(password)) {
    status = -1502;
    texts = {"Wrong password"};
  } else if (!newPassword.empty()) {
    member->passwordDigest = MemberStore::Digest(newPassword);
    store_.Save();
  }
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

  ZEVAuth::Auth1Certificate certificate(member->userId, 1, 1);
  certificate.SetIssueTime(now());
  certificate.SetExpireTime(now() + options_.certificateLifetime);
  certificate.SetPublicKey(static_cast<ZEVCryptMini::ElGamalPublicKey&>(memberKey_.GetPublicKey()));
  certificate.Pack();
  certificate.Sign(authKey_);
  body.push_back(1);
  body.push_back(control.malformed == "login-entrytype" ? 9 : 1);
  put16(body, uint16_t(control.malformed == "login-entrylength" ? 0xFFF0 : certificate.Raw().size()));
  putBytes(body, certificate.Raw().data(), certificate.Raw().size());

  Bytes secret{2};
  secret.push_back(2);
  const ZEVCryptMini::RawKey& memberDer = memberKey_;
  const Bytes der = control.malformed == "login-bigkey" ? oversizedKeyDer(true)
                                                       : Bytes(memberDer.Bytes(), memberDer.Bytes() + memberDer.Length());
  put16(secret, uint16_t(der.size()));
  putBytes(secret, der.data(), der.size());
  secret.push_back(4);
  put16(secret, uint16_t(2 + session.Length()));
  put16(secret, 0);
  Bytes echo(session.Bytes(), session.Bytes() + session.Length());
  if (control.malformed == "login-echo") echo[0] ^= 0xFF;
  putBytes(secret, echo.data(), echo.size());
  Bytes sealed = session.Encrypt(secret.data(), secret.size());
  std::fill(secret.begin(), secret.end(), 0);
  if (control.malformed == "login-secret") sealed.assign(13, 0x33);
  putBytes(body, sealed.data(), sealed.size());
  return framed(body, 4);
}


}  // namespace testbed
