// The testbed's profile server: peer authentication (service 203) and the
// profile requests (service 7).
#include "TestbedServer.h"
#include "TestbedKeys.h"
#include "WireBytes.h"
#include "crypt/RandomGenerator.h"

namespace testbed {

Bytes TestbedServer::ProfileServerReply(Peer& peer, const Bytes& message, const Control& control) {
  if (peer.authenticated) return ProfileRequestReply(peer, message, control);
  Reader r{message, 2};
  const uint32_t service = r.u32(), kind = r.u32();
  if (service != 203) return {};
  ZEVCryptMini::RandomGenerator random;
  if (kind == 50) {
    r.u8();
    r.u8();
    r.u16();
    const uint16_t c = r.u16();
    const uint8_t* raw = r.bytes(c);
    Bytes body;
    put32(body, 203);
    if (!raw || !peer.memberCertificate.Unpack(raw, c) || !keyBlock_.VerifyCertificate(peer.memberCertificate)) {
      put32(body, 53);
      put16(body, uint16_t(-8));
      put16(body, 1);
      putText8(body, "Certificate refused");
      return framed(body, 2);
    }
    peer.userId = peer.memberCertificate.UserId();
    peer.sessionKey.Create(control.malformed == "peer-shortkey" ? 4 : 16, random);
    Bytes plain;
    put16(plain, peer.sessionKey.Length());
    putBytes(plain, peer.sessionKey.Bytes(), peer.sessionKey.Length());
    ZEVCryptMini::ElGamalPublicKey memberKey = peer.memberCertificate.PublicKey();
    const Bytes sealed = memberKey.Encrypt(plain.data(), plain.size());
    ZEVAuth::Auth1Certificate own = profileCertificate_;
    if (control.malformed == "peer-badcert") {
      own.Pack();
      own.Sign(verifierKey_);
    } else if (control.malformed == "peer-bigkey") {
      own.SetPublicKey(oversizedPublicKey());
      own.Pack();
      own.Sign(authKey_);
    }
    put32(body, 51);
    put16(body, uint16_t(sealed.size()));
    putBytes(body, sealed.data(), sealed.size());
    put16(body, uint16_t(own.Raw().size()));
    putBytes(body, own.Raw().data(), own.Raw().size());
    return framed(body, 2);
  }
  if (kind != 52) return {};
  const uint16_t n = r.u16();
  const uint8_t* block = r.bytes(n);
  if (!block) return {};
  const ZEVCryptMini::SecureBytes plain = profileKey_.Decrypt(block, n);
  const Bytes proof(plain.begin(), plain.end());
  Reader p{proof, 0};
  const uint16_t m = p.u16();
  const uint8_t* key = p.bytes(m);
  const uint8_t* challenge = p.bytes(8);
  Bytes body;
  put32(body, 203);
  put32(body, 53);
  if (!key || !challenge || m != peer.sessionKey.Length() || !std::equal(key, key + m, peer.sessionKey.Bytes())) {
    put16(body, uint16_t(-8));
    put16(body, 1);
    putText8(body, "Proof refused");
    return framed(body, 2);
  }
  put16(body, uint16_t(control.malformed == "peer-positive" ? 5 : 0));
  Bytes answer;
  put16(answer, 8);
  putBytes(answer, challenge, 8);
  if (control.malformed == "peer-challenge") answer[2] ^= 0xFF;
  ZEVCryptMini::ElGamalPublicKey memberKey = peer.memberCertificate.PublicKey();
  const Bytes sealed = memberKey.Encrypt(answer.data(), answer.size());
  put16(body, uint16_t(sealed.size()));
  putBytes(body, sealed.data(), sealed.size());
  peer.authenticated = true;
  return framed(body, 2);
}

Bytes TestbedServer::ProfileRequestReply(Peer& peer, const Bytes& message, const Control& control) {
  if (message.size() < 4 || message[2] != 12) return {};
  const ZEVCryptMini::SecureBytes plain = peer.sessionKey.Decrypt(message.data() + 3, message.size() - 3);
  const Bytes request(plain.begin(), plain.end());
  Reader r{request, 0};
  r.u8();
  r.u16();
  const uint16_t type = r.u16();
  const uint32_t mask = r.u32();
  std::map<int, std::u16string> given;
  if (type == 0 || type == 2) {
    const uint8_t count = r.u8();
    int bit = -1;
    for (int i = 0; i < count; ++i) {
      do {
        ++bit;
      } while (bit < 32 && !(mask & (1u << bit)));
      given[bit] = r.text16();
    }
  }
  Member* member = store_.FindById(peer.userId);
  int16_t status = member && r.ok ? 0 : -1;
  if (control.malformed == "profile-status") status = -77;
  Bytes reply;
  put16(reply, 0);
  put16(reply, uint16_t(type + 1));
  if (status == 0 && (type == 0 || type == 2)) {
    if (type == 2 && !member->hasProfile) status = -1506;
    if (type == 0 && member->hasProfile && !member->profile.empty() && false) status = -1505;
  }
  if (status == 0 && (type == 4 || type == 6) && !member->hasProfile) status = -1506;
  put16(reply, uint16_t(status));
  if (status == 0) {
    if (type == 0 || type == 2) {
      for (const auto& [field, text] : given) member->profile[field] = text;
      member->hasProfile = true;
      store_.Save();
      if (type == 2) put32(reply, uint32_t(given.size()));
    } else {
      put32(reply, 0);
      uint32_t held = 0;
      for (const auto& [field, text] : member->profile) held |= 1u << field;
      if (type == 6) {
        put32(reply, held & mask);
      } else {
        const uint32_t answered = held & mask;
        put32(reply, answered);
        Bytes texts;
        int count = 0;
        for (const auto& [field, text] : member->profile) {
          if (!(answered & (1u << field))) continue;
          put16(texts, uint16_t(text.size()));
          for (char16_t u : text) put16(texts, uint16_t(u));
          ++count;
        }
        reply.push_back(uint8_t(count));
        putBytes(reply, texts.data(), texts.size());
      }
    }
  }
  Bytes body{12};
  const Bytes sealed = peer.sessionKey.Encrypt(reply.data(), reply.size());
  putBytes(body, sealed.data(), sealed.size());
  peer.authenticated = false;
  return framed(body, 2);
}


}  // namespace testbed
