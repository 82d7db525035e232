// AuthClient: peer authentication with a profile server (service 203) and
// the profile requests that follow it (service 7).
#include "AuthClient.h"
#include "ByteReader.h"
#include "ByteWriter.h"

namespace zevauth {

namespace {
constexpr uint32_t kPeerService = 203;
// Blowfish keys outside this range make no cipher.
constexpr uint16_t kMinSessionKey = 5;
constexpr uint16_t kMaxSessionKey = 56;
// Field numbers run from 0 to 18, one mask bit each.
constexpr int kProfileFields = 19;
}  // namespace

// Proves both sides to each other: message 50 carries the member's certificate, 51 brings the
// server's certificate and a session key, 52 returns that key with a challenge, and 53 must repeat
// the challenge. The handlers send and check the later messages, all within one RunOnWorkerThread
// call.
int AuthClient::PeerAuthenticate() {
  // Expiry is judged by the server's clock: with an offset of 60, a local time of 940 counts as
  // 1000 and a certificate expiring at 990 calls for a new login.
  if (Now() + clockOffset_ > int64_t(memberCertificate_.ExpireTime())) {
    // Login overwrites these members while it reads its arguments by reference, so it is given
    // copies.
    const std::u16string member = member_, community = community_;
    const ZEVCryptMini::SecureText16 password = password_;
    const int code = Login(member, password, community, {}, false);
    if (code != kOk) return code;
  }
  listSelector_ = 1;
  // Routes replies to the peer messages; it must be down again before the profile request, whose
  // replies have another layout.
  peerAuth_ = true;
  challengeSecret_.Create(8);
  const std::vector<uint8_t>& certificate = memberCertificate_.Raw();
  ByteWriter w(sendBuffer_.data(), sendBuffer_.size(), 2);
  w.U32(kPeerService);
  w.U32(50);
  w.U8(1);
  w.U8(1);
  w.U16(1);
  w.U16(uint16_t(certificate.size()));
  w.Bytes(certificate.data(), certificate.size());
  int code;
  if (w.Overflow() || w.Length() >= size_t(kSendBufferSize)) {
    detail_ = uint32_t(w.Length());
    code = kMessageTooLong;
  } else {
    code = FinishMessage(1, int(w.Length()) - 2, false);
    if (code == kOk) code = ConnectToServer(kProfileBase, 0, firstTryTimeout);
    if (code == kOk) code = RunOnWorkerThread();
  }
  peerAuth_ = false;
  return code;
}

// Runs one profile request: finds a server, authenticates afresh, sends the request on the
// connection that left open, and waits for the reply. The handler works on fields_ and
// resultTarget_, not on the arguments.
int AuthClient::ProfileOperation(int requestType, std::map<int, std::u16string>& fields, int32_t* resultTarget) {
  fields_ = fields;
  resultTarget_ = nullptr;
  // Only these types use the caller's target. It is zeroed before any step can fail, so an error
  // leaves 0 there; other types leave it untouched.
  if (requestType == 2 || requestType == 4 || requestType == 6) {
    resultTarget_ = resultTarget;
    if (resultTarget_) *resultTarget_ = 0;
  }
  int code = kOk;
  if (profileServers_.empty()) code = DirectoryQuery(1);
  if (code == kOk) code = PeerAuthenticate();
  if (code != kOk) return code;
  uint32_t mask = 0;
  // Fields 0 and 3 give the mask 1 + 8 = 9; numbers outside 0..18 are dropped here and in both
  // loops below, which keeps mask, count and texts in step.
  for (const auto& [number, text] : fields_)
    if (number >= 0 && number < kProfileFields) mask |= 1u << number;
  ByteWriter w(sendBuffer_.data(), sendBuffer_.size(), 2);
  w.U8(5);
  w.U16(7);
  w.U16(uint16_t(requestType));
  w.U32(mask);
  if (requestType == 0 || requestType == 2) {
    int count = 0;
    for (const auto& [number, text] : fields_) count += (number >= 0 && number < kProfileFields) ? 1 : 0;
    w.U8(uint8_t(count));
    // The texts carry no numbers of their own. The map iterates in ascending order, so the n-th
    // text belongs to the n-th set bit of the mask.
    for (const auto& [number, text] : fields_)
      if (number >= 0 && number < kProfileFields) w.Text16(text);
  }
  if (w.Overflow()) {
    detail_ = uint32_t(w.Length());
    // The connection from PeerAuthenticate is still open at this point, so leaving early has to
    // close it and release its slot.
    CloseAll();
    Pump();
    ReleaseClosingSlots();
    return kMessageTooLong;
  }
  listSelector_ = 1;
  code = FinishMessage(1, int(w.Length()) - 2, true);
  if (code == kOk) code = SendRequest(current_);
  if (code != kOk) {
    CloseAll();
    Pump();
    ReleaseClosingSlots();
    return code;
  }
  code = RunOnWorkerThread();
  // Only type 4 hands fields back. As fields_ began as a copy, the caller gets its own values
  // again if the reply never reached the field list.
  if (requestType == 4) fields = fields_;
  return code;
}

void AuthClient::HandleProfileServerReply(const std::vector<uint8_t>& reply) {
  // The same connection carries both kinds of reply, and the flag alone tells them apart.
  if (!peerAuth_) return HandleProfileReply(reply);
  ByteReader r(reply.data(), reply.size(), 6);
  uint32_t message = 0;
  // Too short to say what it is: malformed, reported at once.
  if (!r.U32(message)) {
    detail_ = uint32_t(reply.size());
    return EndExchange(kPeerAuthFailed);
  }
  if (message == 51) HandlePeerMessage51(reply);
  if (message == 53) HandlePeerMessage53(reply);
}

void AuthClient::HandlePeerMessage51(const std::vector<uint8_t>& reply) {
  auto fail = [this](uint32_t detail) {
    detail_ = detail;
    EndExchange(kPeerAuthFailed);
  };
  ByteReader r(reply.data(), reply.size(), 10);
  uint16_t n = 0, c = 0;
  const uint8_t* block = nullptr;
  const uint8_t* certificate = nullptr;
  if (!r.U16(n) || !r.Bytes(n, block)) return fail(kDetailChallenge);
  if (Stopping()) return;
  const ZEVCryptMini::SecureBytes plain = memberPrivateKey_.Decrypt(block, n);
  ByteReader p(plain.data(), plain.size());
  uint16_t m = 0;
  // The decrypted block must be exactly a 16-bit length and that many key bytes: a 16-byte key
  // makes 18 bytes.
  if (!p.U16(m) || plain.size() != size_t(m) + 2) return fail(kDetailChallenge);
  // A session key Blowfish cannot use would silently make every later
  // message empty: refuse it here.
  if (m < kMinSessionKey || m > kMaxSessionKey) return fail(kDetailChallenge);
  if (!r.U16(c) || !r.Bytes(c, certificate)) return fail(kDetailPeerCertificate);
  if (Stopping()) return;
  // The server's certificate must verify against the held key block before its public key is used
  // for anything below.
  if (!peerCertificate_.Unpack(certificate, c) || !keyBlock_.VerifyCertificate(peerCertificate_))
    return fail(kDetailPeerCertificate);
  if (const int refused = RefuseOversizedKey(peerCertificate_.PublicKey().Engine())) return EndExchange(refused);
  if (Stopping()) return;
  profileSessionKey_.Set(m, plain.data() + 2);
  // Holds the length, the session key and the challenge: with m = 16 and a challenge of length 8,
  // that is 26 bytes.
  ZEVCryptMini::SecureBytes proof(size_t(2 + m + challengeSecret_.Length()));
  proof[0] = uint8_t(m);
  proof[1] = uint8_t(m >> 8);
  std::copy(plain.begin() + 2, plain.end(), proof.begin() + 2);
  std::copy(challengeSecret_.Bytes(), challengeSecret_.Bytes() + challengeSecret_.Length(), proof.begin() + 2 + m);
  ZEVCryptMini::ElGamalPublicKey peerKey = peerCertificate_.PublicKey();
  const std::vector<uint8_t> sealed = peerKey.Encrypt(proof.data(), proof.size());
  if (sealed.empty()) return fail(kDetailPeerCertificate);
  ByteWriter w(sendBuffer_.data(), sendBuffer_.size(), 2);
  w.U32(kPeerService);
  w.U32(52);
  w.U16(uint16_t(sealed.size()));
  w.Bytes(sealed.data(), sealed.size());
  if (w.Overflow() || w.Length() >= size_t(kSendBufferSize)) {
    detail_ = uint32_t(w.Length());
    return EndExchange(kMessageTooLong);
  }
  int code = FinishMessage(1, int(w.Length()) - 2, false);
  // Answers on the connection the message came from; on success the exchange stays open for
  // message 53.
  if (code == kOk) code = SendRequest(current_);
  if (code != kOk) EndExchange(code);
}

void AuthClient::HandlePeerMessage53(const std::vector<uint8_t>& reply) {
  ByteReader r(reply.data(), reply.size(), 10);
  int16_t status = 0;
  uint16_t n = 0;
  // n has two meanings: the number of error texts when the status is negative, otherwise the
  // length of the encrypted block.
  if (!r.I16(status) || !r.U16(n)) {
    detail_ = kDetailChallenge;
    return EndExchange(kPeerAuthFailed);
  }
  const int code = CodeForStatus(status, kPeerAuthFailed);
  if (status != 0) detail_ = uint32_t(int32_t(status));
  if (status < 0) {
    for (int i = 0; i < n; ++i) {
      uint16_t length = 0;
      const uint8_t* text = nullptr;
      if (!r.U16(length) || !r.Bytes(length, text)) break;
      AppendErrorText(reinterpret_cast<const char*>(text), length, i == 0);
    }
    return EndExchange(code);
  }
  const uint8_t* block = nullptr;
  bool matches = false;
  if (Stopping()) return;
  // The block must decrypt to the challenge sent in message 52, with its length in front. A
  // missing or short block leaves matches false.
  if (r.Bytes(n, block)) {
    const ZEVCryptMini::SecureBytes plain = memberPrivateKey_.Decrypt(block, n);
    ByteReader p(plain.data(), plain.size());
    uint16_t length = 0;
    matches = p.U16(length) && plain.size() == size_t(length) + 2 && length == challengeSecret_.Length() &&
              std::equal(plain.begin() + 2, plain.end(), challengeSecret_.Bytes());
  }
  if (!matches) {
    detail_ = kDetailChallenge;
    return EndExchange(kPeerAuthFailed);
  }
  // A positive status passes the same challenge check and still ends with its mapped code.
  EndExchange(code);
}

void AuthClient::HandleProfileReply(const std::vector<uint8_t>& reply) {
  // One reply completes a request, so the connection is closed before the content is judged,
  // whatever the outcome.
  if (current_ && GetState(current_) == connmgr::CS_CONNECTED) Close(current_);
  if (reply.size() <= 3) {
    detail_ = uint32_t(reply.size());
    return EndExchange(kProfileStatus);
  }
  // The first three bytes are not encrypted; the size check above leaves at least one byte to
  // decrypt.
  const ZEVCryptMini::SecureBytes plain = profileSessionKey_.Decrypt(reply.data() + 3, reply.size() - 3);
  ByteReader r(plain.data(), plain.size(), 2);
  uint16_t type = 0;
  int16_t status = 0;
  // A reply that does not decrypt holds nothing to read.
  if (plain.empty() || !r.U16(type) || !r.I16(status)) {
    detail_ = 0;
    return EndExchange(kProfileStatus);
  }
  // A reply's type is its request's type plus one: 0, 2, 4 and 6 are answered by 1, 3, 5 and 7.
  // Other types do not end the exchange.
  if (type != 1 && type != 3 && type != 5 && type != 7) return;
  const int code = CodeForStatus(status, kProfileStatus);
  if (status != 0) {
    detail_ = uint32_t(int32_t(status));
    return EndExchange(code);
  }
  if (type == 3) {
    uint32_t value = 0;
    if (!r.U32(value)) return EndExchange(kProfileStatus);
    if (resultTarget_) *resultTarget_ = int32_t(value);
  } else if (type == 5 || type == 7) {
    uint32_t mask = 0;
    if (!r.Skip(4) || !r.U32(mask)) return EndExchange(kProfileStatus);
    if (resultTarget_) *resultTarget_ = int32_t(mask);
    if (type == 5) {
      fields_.clear();
      uint8_t count = 0;
      r.U8(count);
      // Walks the mask upwards to find each text's field: with mask 9 the first text goes to field
      // 0 and the second to field 3.
      int bit = -1;
      for (int i = 0; i < count; ++i) {
        do {
          ++bit;
        } while (bit < 32 && !(mask & (1u << bit)));
        if (bit >= 32) break;
        uint16_t units = 0;
        const uint8_t* text = nullptr;
        // The length counts 16-bit units, so 5 units take 10 bytes, low byte first.
        if (!r.U16(units) || !r.Bytes(size_t(units) * 2, text)) break;
        std::u16string value;
        for (uint16_t u = 0; u < units; ++u) value.push_back(char16_t(text[2 * u] | (text[2 * u + 1] << 8)));
        fields_[bit] = value;
      }
    }
  }
  EndExchange(kOk);
}

}  // namespace zevauth
