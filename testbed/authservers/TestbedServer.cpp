#include "TestbedServer.h"

#include <arpa/inet.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

#include "crypt/DerWriter.h"
#include "crypt/RandomGenerator.h"

namespace testbed {

namespace {
using Bytes = std::vector<uint8_t>;
constexpr uint16_t kBlockId = 7;
constexpr uint32_t kMaxRequest = 16 * 1024;
// Longest wait on the sockets between two rounds.
constexpr uint32_t kIdleWaitMs = 20;

void put16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void putBytes(Bytes& b, const uint8_t* p, size_t n) { b.insert(b.end(), p, p + n); }
void putText8(Bytes& b, const std::string& s) {
  put16(b, uint16_t(s.size()));
  putBytes(b, reinterpret_cast<const uint8_t*>(s.data()), s.size());
}
// Writes the self-counting prefix of `width` bytes in front.
Bytes framed(Bytes body, int width) {
  Bytes out;
  const uint32_t total = uint32_t(body.size()) + uint32_t(width);
  for (int i = 0; i < width; ++i) out.push_back(uint8_t(total >> (8 * i)));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

struct Reader {
  const Bytes& b;
  size_t pos;
  bool ok = true;
  bool has(size_t n) { return ok = ok && n <= b.size() - std::min(pos, b.size()) && pos <= b.size(); }
  uint16_t u16() {
    if (!has(2)) return 0;
    pos += 2;
    return uint16_t(b[pos - 2] | (b[pos - 1] << 8));
  }
  uint32_t u32() {
    if (!has(4)) return 0;
    pos += 4;
    return uint32_t(b[pos - 4]) | uint32_t(b[pos - 3]) << 8 | uint32_t(b[pos - 2]) << 16 | uint32_t(b[pos - 1]) << 24;
  }
  uint8_t u8() {
    if (!has(1)) return 0;
    return b[pos++];
  }
  std::u16string text16() {
    const uint16_t n = u16();
    std::u16string t;
    if (!has(size_t(n) * 2)) return t;
    for (uint16_t i = 0; i < n; ++i) t.push_back(char16_t(b[pos + 2 * i] | (b[pos + 2 * i + 1] << 8)));
    pos += size_t(n) * 2;
    return t;
  }
  const uint8_t* bytes(size_t n) {
    if (!has(n)) return nullptr;
    pos += n;
    return b.data() + pos - n;
  }
};

bool loadKey(const std::string& path, ZEVCryptMini::ElGamalPrivateKey& key) {
  std::ifstream in(path, std::ios::binary);
  const Bytes der((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (der.empty()) return false;
  key.Set(uint16_t(der.size()), der.data());
  return key.IsValid();
}

uint32_t now() { return uint32_t(std::time(nullptr)); }

// DER of a key whose modulus is just above what a client should take from a
// server: {p, q, g, y}, with x when `withPrivate`. Not a real group.
Bytes oversizedKeyDer(bool withPrivate) {
  using ZEVCryptMini::BigInteger;
  ZEVCryptMini::DerWriter writer;
  writer.AppendInteger((BigInteger::one() << 4103) + BigInteger::one());
  writer.AppendInteger((BigInteger::one() << 160) + BigInteger(int64_t(7)));
  writer.AppendInteger(BigInteger(int64_t(2)));
  writer.AppendInteger(BigInteger(int64_t(3)));
  if (withPrivate) writer.AppendInteger(BigInteger(int64_t(5)));
  writer.WrapSequence();
  return writer.Bytes();
}

ZEVCryptMini::ElGamalPublicKey oversizedPublicKey() {
  const Bytes der = oversizedKeyDer(false);
  ZEVCryptMini::ElGamalPublicKey key;
  key.Set(uint16_t(der.size()), der.data());
  return key;
}

std::vector<uint8_t> addressEntry(const std::string& text) {
  const size_t colon = text.rfind(':');
  const uint16_t port = uint16_t(std::stoi(text.substr(colon + 1)));
  const uint32_t ip = inet_addr(text.substr(0, colon).c_str());
  Bytes e{6, uint8_t(port >> 8), uint8_t(port)};
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&ip);
  putBytes(e, p, 4);
  return e;
}
}  // namespace

TestbedServer::TestbedServer(ServerOptions options)
    : TConnectionMgr(32, 3), options_(std::move(options)), store_(options_.storePath) {}

bool TestbedServer::Start() {
  const std::string k = options_.keysDir + "/";
  if (!loadKey(k + "verifier.der", verifierKey_) || !loadKey(k + "authserver.der", authKey_) ||
      !loadKey(k + "profileserver.der", profileKey_) || !loadKey(k + "member.der", memberKey_)) {
    std::fprintf(stderr, "testbed: keys missing under %s\n", options_.keysDir.c_str());
    return false;
  }
  if (!store_.Load()) return false;
  keyBlock_ = ZEVAuth::Auth1PublicKeyBlock(kBlockId);
  keyBlock_.SetIssueTime(now());
  keyBlock_.SetExpireTime(now() + 86400 * 365);
  keyBlock_.AddKey(static_cast<ZEVCryptMini::ElGamalPublicKey&>(authKey_.GetPublicKey()));
  if (!keyBlock_.Pack() || !keyBlock_.Sign(verifierKey_)) {
    std::fprintf(stderr, "testbed: cannot sign the key block\n");
    return false;
  }
  profileCertificate_ = ZEVAuth::Auth1Certificate(1, 1, 9);
  profileCertificate_.SetIssueTime(now());
  profileCertificate_.SetExpireTime(now() + 86400 * 365);
  profileCertificate_.SetPublicKey(static_cast<ZEVCryptMini::ElGamalPublicKey&>(profileKey_.GetPublicKey()));
  if (!profileCertificate_.Pack() || !profileCertificate_.Sign(authKey_)) {
    std::fprintf(stderr, "testbed: cannot sign the profile server's certificate\n");
    return false;
  }
  if (Init() != connmgr::E_SUCCESS) {
    std::fprintf(stderr, "testbed: no sockets\n");
    return false;
  }
  const std::pair<uint16_t, int> ports[] = {
      {options_.dirPort, kDirTag}, {options_.authPort, kAuthTag}, {options_.profilePort, kProfileTag}};
  for (const auto& [port, tag] : ports) {
    if (port == 0) continue;
    if (Listen(port, tag, connmgr::kModeRaw, false) != connmgr::E_SUCCESS) {
      std::fprintf(stderr, "testbed: cannot listen on port %u\n", port);
      return false;
    }
  }
  return true;
}

TestbedServer::Control TestbedServer::ReadControl(int tag) const {
  Control control;
  if (options_.controlPath.empty()) return control;
  std::ifstream in(options_.controlPath);
  std::string line;
  while (std::getline(in, line)) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "target") control.target = value;
    if (key == "mode") control.mode = value;
    if (key == "delay") control.delayMs = uint32_t(std::stoul(value));
    if (key == "malformed") control.malformed = value;
  }
  const char* names[] = {"", "dir", "auth", "profile"};
  if (!control.target.empty() && control.target != names[tag]) return Control();
  return control;
}

void TestbedServer::OnAccept(connmgr::TConnection* conn) { peers_[conn->index] = Peer(); }

void TestbedServer::OnClose(connmgr::TConnection* conn) { peers_.erase(conn->index); }

void TestbedServer::OnData(connmgr::TConnection* conn, const uint8_t* data, int length) {
  Peer& peer = peers_[conn->index];
  peer.input.insert(peer.input.end(), data, data + length);
  const size_t width = conn->tag == kProfileTag ? 2 : 4;
  while (peer.input.size() >= width) {
    uint32_t declared = 0;
    for (size_t i = 0; i < width; ++i) declared |= uint32_t(peer.input[i]) << (8 * i);
    if (declared < width || declared > kMaxRequest) {
      Disconnect(conn);
      return;
    }
    if (peer.input.size() < declared) return;
    const Bytes message(peer.input.begin(), peer.input.begin() + declared);
    peer.input.erase(peer.input.begin(), peer.input.begin() + declared);
    HandleMessage(conn, peer, message);
    if (conn->state != connmgr::CS_CONNECTED) return;
  }
}

void TestbedServer::HandleMessage(connmgr::TConnection* conn, Peer& peer, const Bytes& message) {
  const Control control = ReadControl(conn->tag);
  if (control.mode == "stall") {
    peer.stalled = true;
    return;
  }
  if (control.mode == "close") {
    Disconnect(conn);
    return;
  }
  Bytes reply;
  if (conn->tag == kDirTag) reply = DirectoryReply(message, control);
  if (conn->tag == kAuthTag) reply = AuthReply(message, control);
  if (conn->tag == kProfileTag) reply = ProfileServerReply(peer, message, control);
  if (control.mode == "oversized") {
    reply.assign(4096, 0x5A);
    reply[0] = 0xFF;
    reply[1] = 0xFF;
    if (conn->tag != kProfileTag) reply[2] = reply[3] = 0x7F;
  }
  if (!reply.empty()) Deliver(conn, peer, std::move(reply), control);
}

void TestbedServer::SendChunk(connmgr::TConnection* conn, const uint8_t* bytes, size_t n) {
  while (n > 0) {
    const size_t part = std::min(n, size_t(1024));
    Send(conn, bytes, int16_t(part));
    bytes += part;
    n -= part;
  }
}

void TestbedServer::Deliver(connmgr::TConnection* conn, Peer& peer, Bytes reply, const Control& control) {
  if (control.mode == "bytewise" || control.mode == "delay") {
    peer.pending.insert(peer.pending.end(), reply.begin(), reply.end());
    peer.releaseAt = Now() + (control.mode == "delay" ? control.delayMs : 0);
    peer.stalled = control.mode == "bytewise";  // marks byte pacing
    return;
  }
  SendChunk(conn, reply.data(), reply.size());
}

void TestbedServer::RunOnce() {
  Pump();
  // Wait on the sockets until the next paced reply is due (a byte-wise
  // reply goes out one byte per millisecond).
  uint32_t wait = kIdleWaitMs;
  for (auto& [index, peer] : peers_) {
    if (peer.pending.empty()) continue;
    connmgr::TConnection* conn = Client(index);
    if (conn->state != connmgr::CS_CONNECTED) continue;
    const int32_t due = int32_t(peer.releaseAt - Now());
    if (due > 0) {
      wait = std::min(wait, uint32_t(due));
      continue;
    }
    if (peer.stalled) {
      SendChunk(conn, peer.pending.data(), 1);
      peer.pending.erase(peer.pending.begin());
      wait = std::min(wait, 1u);
    } else {
      SendChunk(conn, peer.pending.data(), peer.pending.size());
      peer.pending.clear();
      wait = 0;
    }
  }
  WaitForActivity(wait);
}

Bytes TestbedServer::DirectoryReply(const Bytes& message, const Control& control) {
  Reader r{message, 15};
  const std::u16string path = r.text16();
  const std::vector<std::string>& list = path == u"/KestrinServers/Profile" ? options_.profileList : options_.authList;
  Bytes body{0, 0, 0};
  put16(body, 3);
  put16(body, uint16_t(control.malformed == "dir-status" ? -1 : 0));
  body.insert(body.end(), 5, 0);
  if (control.malformed == "dir-noaddr") {
    put16(body, 1);
    body.insert(body.end(), {5, 1, 2, 3, 4, 5});
  } else if (control.malformed == "dir-empty") {
    put16(body, 0);
  } else {
    put16(body, uint16_t(list.size() + 1));
    for (size_t i = 0; i < list.size(); ++i) {
      const Bytes e = addressEntry(list[i]);
      putBytes(body, e.data(), e.size());
      if (i == 0) body.insert(body.end(), {4, 9, 9, 9, 9});  // an entry that is no address
    }
    if (list.empty()) body.insert(body.end(), {4, 9, 9, 9, 9});
  }
  return framed(body, 4);
}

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
    ZEVAuth::Auth1PublicKeyBlock big(kBlockId);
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
