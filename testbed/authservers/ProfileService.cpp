// The testbed's profile server: peer authentication (service 203) and the
// profile requests (service 7).
#include <bit>

#include "TestbedKeys.h"
#include "TestbedServer.h"
#include "WireBytes.h"
#include "crypt/RandomGenerator.h"

namespace testbed {

namespace {
constexpr int kProfileFields = 19;

// Builds a message 53 with status -8 and one text, leaving the peer's state alone. "Unknown
// message" has 15 characters: 14 bytes of fields, 15 of text and the 2-byte prefix give a declared
// length of 31.
Bytes refusal(const char* text) {
  Bytes body;
  put32(body, 203);
  put32(body, 53);
  put16(body, uint16_t(-8));
  put16(body, 1);
  putText8(body, text);
  return framed(body, 2);
}
}  // namespace

Bytes TestbedServer::ProfileServerReply(Peer& peer, const Bytes& message, const Control& control) {
  // PeerProof sets this flag and ProfileRequestReply clears it, so one proof admits one profile
  // request.
  if (peer.authenticated) return ProfileRequestReply(peer, message, control);
  // Position 2 skips the length prefix. Numbers that a short message lacks read as 0 and are
  // refused below.
  Reader r{message, 2};
  const uint32_t service = r.u32(), kind = r.u32();
  if (service != 203 || (kind != 50 && kind != 52)) return refusal("Unknown message");
  return kind == 50 ? PeerChallenge(peer, r, control) : PeerProof(peer, r, control);
}

Bytes TestbedServer::PeerChallenge(Peer& peer, Reader& r, const Control& control) {
  // Message 50: 1, 1, 1 (16 bits), the certificate's length and the
  // certificate, nothing after it.
  const bool head = r.u8() == 1 && r.u8() == 1 && r.u16() == 1;
  const uint16_t c = r.u16();
  const uint8_t* raw = r.bytes(c);
  // A failed read leaves atEnd false, so raw is not null past this point.
  if (!head || !r.atEnd() || c == 0) return refusal("Malformed message");
  if (!peer.memberCertificate.Unpack(raw, c) || !keyBlock_.VerifyCertificate(peer.memberCertificate))
    return refusal("Certificate refused");
  peer.userId = peer.memberCertificate.UserId();
  ZEVCryptMini::RandomGenerator random;
  peer.sessionKey.Create(control.malformed == "peer-shortkey" ? 4 : 16, random);
  // The key goes out behind its 16-bit length: a 16-byte key makes 18 bytes to seal.
  ZEVCryptMini::SecureBytes plain{uint8_t(peer.sessionKey.Length()), uint8_t(peer.sessionKey.Length() >> 8)};
  plain.insert(plain.end(), peer.sessionKey.Bytes(), peer.sessionKey.Bytes() + peer.sessionKey.Length());
  ZEVCryptMini::ElGamalPublicKey memberKey = peer.memberCertificate.PublicKey();
  const Bytes sealed = memberKey.Encrypt(plain.data(), plain.size());
  // A copy, so that the malformed variants leave the shared certificate as Start signed it.
  ZEVAuth::Auth1Certificate own = profileCertificate_;
  if (control.malformed == "peer-badcert") {
    // Start signs with authKey_, so a signature by verifierKey_ does not match that key.
    own.Pack();
    own.Sign(verifierKey_);
  } else if (control.malformed == "peer-bigkey") {
    own.SetPublicKey(oversizedPublicKey());
    own.Pack();
    own.Sign(authKey_);
  }
  Bytes body;
  put32(body, 203);
  put32(body, 51);
  put16(body, uint16_t(sealed.size()));
  putBytes(body, sealed.data(), sealed.size());
  put16(body, uint16_t(own.Raw().size()));
  putBytes(body, own.Raw().data(), own.Raw().size());
  return framed(body, 2);
}

Bytes TestbedServer::PeerProof(Peer& peer, Reader& r, const Control& control) {
  // Message 52: the block's length and the block, nothing after it; inside,
  // the session key with its 16-bit length and the 8-byte challenge.
  const uint16_t n = r.u16();
  const uint8_t* block = r.bytes(n);
  if (!r.atEnd() || n == 0) return refusal("Malformed message");
  const ZEVCryptMini::SecureBytes plain = profileKey_.Decrypt(block, n);
  Reader p{plain, 0};
  const uint16_t m = p.u16();
  const uint8_t* key = p.bytes(m);
  const uint8_t* challenge = p.bytes(8);
  // The order matters: atEnd rules out null pointers from failed reads, and the length test keeps
  // std::equal within the session key.
  if (!p.atEnd() || m != peer.sessionKey.Length() || !std::equal(key, key + m, peer.sessionKey.Bytes()))
    return refusal("Proof refused");
  Bytes body;
  put32(body, 203);
  put32(body, 53);
  put16(body, uint16_t(control.malformed == "peer-positive" ? 5 : 0));
  Bytes answer;
  put16(answer, 8);
  putBytes(answer, challenge, 8);
  // Bytes 0 and 1 hold the length 8, so this inverts the first byte of the challenge.
  if (control.malformed == "peer-challenge") answer[2] ^= 0xFF;
  ZEVCryptMini::ElGamalPublicKey memberKey = peer.memberCertificate.PublicKey();
  const Bytes sealed = memberKey.Encrypt(answer.data(), answer.size());
  put16(body, uint16_t(sealed.size()));
  putBytes(body, sealed.data(), sealed.size());
  peer.authenticated = true;
  return framed(body, 2);
}

Bytes TestbedServer::ProfileRequestReply(Peer& peer, const Bytes& message, const Control& control) {
  // The body is 12 and the request sealed with the session key: kind 5,
  // service 7, a type of 0, 2, 4 or 6 and a mask of fields 0..18; create and
  // update then carry one text per set bit, read and query nothing more.
  const ZEVCryptMini::SecureBytes plain = message.size() > 3 && message[2] == 12
                                              ? peer.sessionKey.Decrypt(message.data() + 3, message.size() - 3)
                                              : ZEVCryptMini::SecureBytes();
  Reader r{plain, 0};
  const bool head = r.u8() == 5 && r.u16() == 7;
  const uint16_t type = r.u16();
  const uint32_t mask = r.u32();
  const bool writes = type == 0 || type == 2;
  bool wellFormed = head && (writes || type == 4 || type == 6) && mask < (1u << kProfileFields);
  std::map<int, std::u16string> given;
  if (wellFormed && writes) {
    const uint8_t count = r.u8();
    // The count must equal the number of set bits: mask 5 has bits 0 and 2, so the count is 2 and
    // two texts follow, lowest bit first.
    wellFormed = count == std::popcount(mask);
    for (int bit = 0; wellFormed && bit < kProfileFields; ++bit)
      if (mask & (1u << bit)) given[bit] = r.text16();
  }
  // Also catches a text cut short, since text16 then returns an empty string and marks the reader
  // as failed.
  wellFormed = wellFormed && r.atEnd();
  Member* member = store_.FindById(peer.userId);
  int16_t status = 0;
  // The first reason that applies wins. A create (type 0) may run without a profile; the other
  // types may not.
  if (!wellFormed) {
    status = kMalformedStatus;
  } else if (!member) {
    status = -1506;
  } else if (!member->hasProfile && type != 0) {
    status = kNoProfileStatus;
  }
  // Set ahead of the write below, so the forced status also keeps the store unchanged.
  if (control.malformed == "profile-status") status = -77;
  Bytes reply;
  put16(reply, 0);
  put16(reply, uint16_t(type + 1));
  put16(reply, uint16_t(status));
  if (status == 0 && writes) {
    // Fields outside the mask keep their old text.
    for (const auto& [field, text] : given) member->profile[field] = text;
    member->hasProfile = true;
    store_.Save();
    if (type == 2) put32(reply, uint32_t(given.size()));
  } else if (status == 0) {
    put32(reply, 0);
    uint32_t held = 0;
    for (const auto& [field, text] : member->profile) held |= 1u << field;
    // With fields 0 and 2 held and mask 6 (bits 1 and 2), the answer is 4, field 2 alone.
    const uint32_t answered = held & mask;
    put32(reply, answered);
    // A read adds the texts, while a query ends with the mask. The texts are gathered aside
    // because their count goes first.
    if (type == 4) {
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
  Bytes body{12};
  const Bytes sealed = peer.sessionKey.Encrypt(reply.data(), reply.size());
  putBytes(body, sealed.data(), sealed.size());
  // Cleared after a refused request too; the next message is then handled as service 203.
  peer.authenticated = false;
  return framed(body, 2);
}

}  // namespace testbed
