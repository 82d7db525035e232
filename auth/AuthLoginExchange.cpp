// AuthClient: the login exchange with an authentication server (service 201).
#include "AuthClient.h"
#include "ByteReader.h"
#include "ByteWriter.h"

namespace zevauth {

namespace {
constexpr uint32_t kAuthService = 201;
}  // namespace

// Keeps the credentials in members because the login message may be built later, inside the reply
// handler, and because PeerAuthenticate logs in again with them once the certificate has expired.
int AuthClient::Login(const std::u16string& member, const ZEVCryptMini::SecureText16& password,
                      const std::u16string& community, const ZEVCryptMini::SecureText16& newPassword, bool create) {
  member_ = member;
  // Swapped in, not assigned: an assignment would keep the old password's
  // tail in the spare room of the buffer; the old buffer is wiped as it goes.
  ZEVCryptMini::SecureText16(password).swap(password_);
  community_ = community;
  ZEVCryptMini::SecureText16(newPassword).swap(newPassword_);
  create_ = create;
  userId_ = communityId_ = 0;
  trustLevel_ = 0;
  // Remembers where this login's error texts start, so that the retry cuts off only its own and
  // keeps earlier ones.
  const size_t textBefore = errorText_.size();
  int code = EnsureVerifierKey("");
  if (code == kOk) code = LoginOnce();
  // The service changes its key block now and then. A server that refuses
  // the login for the block it names (not a block that failed to verify)
  // makes the client fetch the block again and retry once; the refused
  // attempt's texts are dropped.
  if (code == kKeyBlockRefused && RefusedForKeyBlock()) {
    // With the flag down, LoginOnce takes its fetching path. The second result is final, so a
    // server that goes on refusing cannot cause a loop.
    keyBlockFlag_ = false;
    errorText_.resize(textBefore);
    code = LoginOnce();
  }
  // A reply can fail after its certificate entry has already filled the ids, so they are zeroed
  // again here.
  if (code != kOk) {
    userId_ = communityId_ = 0;
    trustLevel_ = 0;
  }
  return code;
}

// With a key block in hand the login goes out at once. Otherwise message 1 asks for the block, and
// HandleKeyBlockReply sends the login itself when the block arrives, so one RunOnWorkerThread call
// covers both round trips.
int AuthClient::LoginOnce() {
  if (keyBlockFlag_) {
    const int code = BuildAndSendLogin();
    return code == kOk ? RunOnWorkerThread() : code;
  }
  if (authServers_.empty()) {
    const int code = DirectoryQuery(2);
    if (code != kOk) return code;
  }
  listSelector_ = 2;
  // The body starts at offset 4 and Length() counts from the buffer's start, hence the subtraction
  // below: two 32-bit numbers make a length of 12 and a body of 8.
  ByteWriter w(sendBuffer_.data(), sendBuffer_.size(), 4);
  w.U32(kAuthService);
  w.U32(1);
  int code = FinishMessage(2, int(w.Length()) - 4, false);
  if (code == kOk) code = ConnectToServer(kAuthBase, 0, firstTryTimeout);
  return code == kOk ? RunOnWorkerThread() : code;
}

bool AuthClient::RefusedForKeyBlock() const {
  // Statuses are stored sign-extended in the unsigned detail_, so -1501 is held as 4294965795 and
  // must be cast back before comparing.
  const int32_t status = int32_t(detail_);
  return status == -1501 || status == -1503 || status == -1504;
}

// Seals the login data with a fresh session key and that key with the server's public key.
// HandleLoginReply needs the same loginSessionKey_ to open the secret part of the answer.
int AuthClient::BuildAndSendLogin() {
  // The login data holds the passwords: wiped storage.
  ZEVCryptMini::SecureBytes data(kSendBufferSize);
  ByteWriter d(data.data(), data.size());
  d.U16(keyBlock_.BlockId());
  d.U8(1);
  d.U8(create_ ? 1 : 0);
  d.Text16(member_);
  d.Text16(community_);
  d.U16(0);
  d.Text16(password_);
  d.Text16(newPassword_);
  d.U16(0);
  // Checked before any key work; the detail then carries the length reached.
  if (d.Overflow()) {
    detail_ = uint32_t(d.Length());
    return kMessageTooLong;
  }
  loginSessionKey_.Create(8);
  if (!loginSessionKey_.IsValid() || keyBlock_.Keys().empty()) return kNoSessionKey;
  ZEVCryptMini::ElGamalPublicKey serverKey = keyBlock_.Keys().front();
  const std::vector<uint8_t> sealedKey = serverKey.Encrypt(loginSessionKey_.Bytes(), loginSessionKey_.Length());
  const std::vector<uint8_t> sealedData = loginSessionKey_.Encrypt(data.data(), d.Length());
  if (sealedKey.empty() || sealedData.empty()) return kNoSessionKey;
  ByteWriter w(sendBuffer_.data(), sendBuffer_.size(), 4);
  w.U32(kAuthService);
  w.U32(3);
  w.U16(keyBlock_.BlockId());
  w.U16(uint16_t(sealedKey.size()));
  w.Bytes(sealedKey.data(), sealedKey.size());
  // Only the sealed key has a length in front. The sealed data runs to the end of the message, so
  // it must stay last.
  w.Bytes(sealedData.data(), sealedData.size());
  if (w.Overflow() || w.Length() >= size_t(kSendBufferSize)) {
    detail_ = uint32_t(w.Length());
    return kMessageTooLong;
  }
  const int code = FinishMessage(2, int(w.Length()) - 4, false);
  if (code != kOk) return code;
  return ConnectToServer(kAuthBase, 0, firstTryTimeout);
}

void AuthClient::HandleAuthReply(const std::vector<uint8_t>& reply) {
  ByteReader r(reply.data(), reply.size(), 8);
  uint32_t message = 0;
  // Too short to say what it is: malformed, reported at once (detail: the
  // reply's length) rather than left to the worker wait.
  if (!r.U32(message)) {
    detail_ = uint32_t(reply.size());
    return EndExchange(kLoginFailed);
  }
  // Message 2 answers request 1 and message 4 answers request 3. Other numbers are ignored and do
  // not end the exchange.
  if (message == 2) HandleKeyBlockReply(reply);
  if (message == 4) HandleLoginReply(reply);
}

void AuthClient::HandleKeyBlockReply(const std::vector<uint8_t>& reply) {
  ByteReader r(reply.data(), reply.size(), 12);
  int16_t status = 0;
  // Status and skipped bytes together reach offset 16, so the size() - 16 further down cannot
  // wrap.
  if (!r.I16(status) || !r.Skip(2)) {
    detail_ = kDetailKeyBlockUnverified;
    EndExchange(kKeyBlockRefused);
    return;
  }
  if (status < 0) {
    detail_ = uint32_t(int32_t(status));
    EndExchange(kKeyBlockStatus);
    return;
  }
  // Stopping() is asked ahead of the public-key work here and in the other handlers; when it is
  // true they leave without calling EndExchange.
  if (Stopping()) return;
  // Read aside: only a block that verified (and whose keys are usable)
  // replaces the one held.
  ZEVAuth::Auth1PublicKeyBlock block;
  const bool read = block.Unpack(reply.data() + 16, reply.size() - 16);
  if (read && verifierFlag_ && block.Verify(verifierKey_)) {
    if (const int refused = RefuseOversizedKeys(block)) return EndExchange(refused);
    keyBlock_ = block;
    keyBlockFlag_ = true;
    if (Stopping()) return;
    // The exchange goes on with the login, so only a failure to send ends it here; success waits
    // for message 4.
    const int code = BuildAndSendLogin();
    if (code != kOk) EndExchange(code);
    return;
  }
  detail_ = kDetailKeyBlockUnverified;
  EndExchange(kKeyBlockRefused);
}

// Reads the reply in order: status, error texts, clear entries, then an optional part encrypted
// with the session key. The texts must be consumed even when the status is 0, since the clear
// entries follow them without an offset.
void AuthClient::HandleLoginReply(const std::vector<uint8_t>& reply) {
  ByteReader r(reply.data(), reply.size(), 12);
  int16_t status = 0;
  uint8_t texts = 0;
  // A refusal with a code of its own; the detail was set with it.
  auto refuse = [this](int code) {
    userId_ = communityId_ = 0;
    trustLevel_ = 0;
    EndExchange(code);
  };
  auto fail = [this, &refuse](uint32_t detail) {
    detail_ = detail;
    refuse(kLoginFailed);
  };
  if (!r.I16(status) || !r.U8(texts)) return fail(kDetailClearEntryLength);
  const int code = CodeForStatus(status, kLoginFailed);
  for (int i = 0; i < texts; ++i) {
    uint16_t length = 0;
    const uint8_t* text = nullptr;
    // A text that runs past the end stops the loop but keeps the texts already appended.
    if (!r.U16(length) || !r.Bytes(length, text)) break;
    AppendErrorText(reinterpret_cast<const char*>(text), length, i == 0);
  }
  // A positive status ends the login here as well as a negative one; only 0 goes on to the
  // entries.
  if (status != 0) {
    detail_ = uint32_t(int32_t(status));
    EndExchange(code);
    return;
  }
  uint8_t clear = 0;
  if (!r.U8(clear)) return fail(kDetailClearEntryLength);
  for (int i = 0; i < clear; ++i) {
    uint8_t type = 0;
    uint16_t length = 0;
    const uint8_t* bytes = nullptr;
    if (!r.U8(type)) return fail(kDetailClearEntryLength);
    // Type 1 is the member's certificate and type 3 a newer key block; an unknown type fails the
    // whole login instead of being skipped.
    if (type != 1 && type != 3) return fail(kDetailClearEntryType);
    if (!r.U16(length) || length == 0 || !r.Bytes(length, bytes)) return fail(kDetailClearEntryLength);
    if (type == 1) {
      if (!memberCertificate_.Unpack(bytes, length)) return fail(kDetailCertificate);
      userId_ = memberCertificate_.UserId();
      communityId_ = memberCertificate_.CommunityId();
      trustLevel_ = memberCertificate_.TrustLevel();
      // Takes the issue time as the server's present time. Issued at 1000 with a local clock of
      // 940, the offset is 60, which PeerAuthenticate adds when it judges expiry.
      clockOffset_ = int64_t(memberCertificate_.IssueTime()) - Now();
    } else {
      if (Stopping()) return;
      ZEVAuth::Auth1PublicKeyBlock block;
      if (!block.Unpack(bytes, length) || !block.Verify(verifierKey_)) return fail(kDetailKeyBlockEntry);
      if (const int refused = RefuseOversizedKeys(block)) return refuse(refused);
      keyBlock_ = block;
    }
  }
  // A reply without a secret part is a complete success.
  if (r.Left() == 0) return EndExchange(kOk);
  if (Stopping()) return;
  const uint8_t* rest = nullptr;
  const size_t restLength = r.Left();
  r.Bytes(restLength, rest);
  // The rest has no length field, so all remaining bytes are decrypted as one piece.
  const ZEVCryptMini::SecureBytes secret = loginSessionKey_.Decrypt(rest, restLength);
  if (secret.empty()) return fail(kDetailSecretUndecryptable);
  ByteReader s(secret.data(), secret.size());
  uint8_t count = 0;
  s.U8(count);
  for (int i = 0; i < count; ++i) {
    uint8_t type = 0;
    uint16_t length = 0;
    const uint8_t* bytes = nullptr;
    if (!s.U8(type)) return fail(kDetailSecretEntryLength);
    // Type 2 is the private key and type 4 the echo of the session key; type 5 is accepted and its
    // bytes passed over.
    if (type != 2 && type != 4 && type != 5) return fail(kDetailSecretEntryType);
    if (!s.U16(length) || length == 0 || !s.Bytes(length, bytes)) return fail(kDetailSecretEntryLength);
    if (type == 2) {
      if (Stopping()) return;
      memberPrivateKey_.Set(length, bytes);
      if (!memberPrivateKey_.IsValid()) return fail(kDetailPrivateKey);
      if (const int refused = RefuseOversizedKey(memberPrivateKey_.Engine())) {
        // The key is already stored when its size is judged, so it is replaced before the refusal.
        memberPrivateKey_.Create(0);
        return refuse(refused);
      }
    } else if (type == 4) {
      // The echo has two bytes before the key, so a key of length 8 needs an entry of 10. The
      // lengths are compared first because std::equal reads as many key bytes as the entry
      // supplies.
      const bool same = length >= 2 && size_t(length - 2) == loginSessionKey_.Length() &&
                        std::equal(bytes + 2, bytes + length, loginSessionKey_.Bytes());
      if (!same) return fail(kDetailSessionEcho);
    }
  }
  EndExchange(kOk);
}

}  // namespace zevauth
