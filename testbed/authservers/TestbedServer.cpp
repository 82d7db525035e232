/*
 * Runs three servers on one connection manager and tells them apart by the tag of the listening
 * port. Start loads the keys, signs the key block and the profile certificate and opens the ports;
 * it must succeed before RunOnce is called in a loop. OnData gathers bytes per connection, cuts
 * them into messages and passes these to HandleMessage. The reply built there is sent at once by
 * Deliver or queued in the peer, from where RunOnce releases it. Control settings, read afresh for
 * each message, can alter the reply or its delivery.
 */
#include "TestbedServer.h"

#include <cstdio>
#include <fstream>

#include "TestbedKeys.h"
#include "WireBytes.h"

namespace testbed {

namespace {
constexpr uint32_t kMaxRequest = 16 * 1024;
// Longest wait on the sockets between two rounds.
constexpr uint32_t kIdleWaitMs = 20;
}  // namespace

// options_ is declared before store_ and so is set first; the path must come from the member,
// because the parameter has been moved from by then.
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
  // Signs with verifierKey_ and embeds authKey_, so it has to follow the key loading.
  if (!UseBlock(blockId_)) {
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
  // The testbed serves this machine only.
  SetListenAddress(htonl(INADDR_LOOPBACK));
  const std::pair<uint16_t, int> ports[] = {
      {options_.dirPort, kDirTag}, {options_.authPort, kAuthTag}, {options_.profilePort, kProfileTag}};
  for (const auto& [port, tag] : ports) {
    // Port 0 leaves that server out.
    if (port == 0) continue;
    if (Listen(port, tag, connmgr::kModeRaw, false) != connmgr::E_SUCCESS) {
      std::fprintf(stderr, "testbed: cannot listen on port %u\n", port);
      return false;
    }
  }
  return true;
}

bool TestbedServer::UseBlock(uint16_t id) {
  ZEVAuth::Auth1PublicKeyBlock block(id);
  block.SetIssueTime(now());
  block.SetExpireTime(now() + 86400 * 365);
  block.AddKey(static_cast<ZEVCryptMini::ElGamalPublicKey&>(authKey_.GetPublicKey()));
  if (!block.Pack() || !block.Sign(verifierKey_)) return false;
  // The block is built aside and copied only once signed, so a failure leaves the old block and id
  // in use.
  keyBlock_ = block;
  blockId_ = id;
  return true;
}

void TestbedServer::Record(int tag, const Bytes& message) const {
  if (options_.recordPath.empty()) return;
  // Tags start at 1, so slot 0 is a filler. A directory message 05 00 00 00 0a is recorded as "dir
  // 050000000a", prefix included.
  static const char* names[] = {"", "dir", "auth", "profile"};
  static const char* digits = "0123456789abcdef";
  std::string line = names[tag];
  line += ' ';
  for (uint8_t b : message) {
    line += digits[b >> 4];
    line += digits[b & 15];
  }
  std::ofstream(options_.recordPath, std::ios::app) << line << '\n';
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
    if (key == "keyblock") control.keyBlockId = uint16_t(std::stoul(value));
    if (key == "keyblock-in-reply") control.handOverBlockId = uint16_t(std::stoul(value));
  }
  const char* names[] = {"", "dir", "auth", "profile"};
  // Settings aimed at another server are dropped as a whole, and this one gets the defaults.
  if (!control.target.empty() && control.target != names[tag]) return Control();
  return control;
}

// Starts from an empty Peer, so no input, key or proof of an earlier connection under this index
// carries over.
void TestbedServer::OnAccept(connmgr::TConnection* conn) { peers_[conn->index] = Peer(); }

void TestbedServer::OnClose(connmgr::TConnection* conn) { peers_.erase(conn->index); }

void TestbedServer::OnData(connmgr::TConnection* conn, const uint8_t* data, int length) {
  Peer& peer = peers_[conn->index];
  peer.input.insert(peer.input.end(), data, data + length);
  const size_t width = conn->tag == kProfileTag ? 2 : 4;
  while (peer.input.size() >= width) {
    uint32_t declared = 0;
    for (size_t i = 0; i < width; ++i) declared |= uint32_t(peer.input[i]) << (8 * i);
    // The length counts its own prefix, so a value below width is impossible, and 0 would keep the
    // loop from advancing. The upper bound avoids waiting for a message beyond 16384 bytes.
    if (declared < width || declared > kMaxRequest) {
      Disconnect(conn);
      return;
    }
    // An incomplete message stays in input until more data comes. With 10 bytes held and 6
    // declared, one message is taken and 4 bytes remain.
    if (peer.input.size() < declared) return;
    const Bytes message(peer.input.begin(), peer.input.begin() + declared);
    peer.input.erase(peer.input.begin(), peer.input.begin() + declared);
    Record(conn->tag, message);
    HandleMessage(conn, peer, message);
    // The handler may have closed the connection, and OnClose erases the peer, so the reference
    // must not be touched again.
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
    // The 4096 bytes go out under a far larger declared length: 65535 for the profile server,
    // 2139095039 (7F7FFFFF hex) for the others.
    reply.assign(4096, 0x5A);
    reply[0] = 0xFF;
    reply[1] = 0xFF;
    if (conn->tag != kProfileTag) reply[2] = reply[3] = 0x7F;
  }
  // A reply that ends inside its fixed fields: 12 bytes of a directory reply
  // (before the entry count), 10 of an authentication reply and 8 of a peer
  // reply (both before the message number ends).
  const char* shortKinds[] = {"", "dir-short", "login-short", "peer-short"};
  if (control.malformed == shortKinds[conn->tag] && !reply.empty()) {
    const size_t width = conn->tag == kProfileTag ? 2 : 4;
    reply.resize(conn->tag == kDirTag ? 12 : conn->tag == kAuthTag ? 10 : 8);
    // The prefix is rewritten to the cut size, so the message is complete as framed but lacks
    // fields: a directory reply then starts 0C 00 00 00.
    for (size_t i = 0; i < width; ++i) reply[i] = uint8_t(reply.size() >> (8 * i));
  }
  if (!reply.empty()) Deliver(conn, peer, std::move(reply), control);
}

void TestbedServer::SendChunk(connmgr::TConnection* conn, const uint8_t* bytes, size_t n) {
  while (n > 0) {
    // Send takes a signed 16-bit length, so long replies go in pieces: 2500 bytes as 1024, 1024
    // and 452.
    const size_t part = std::min(n, size_t(1024));
    Send(conn, bytes, int16_t(part));
    bytes += part;
    n -= part;
  }
}

void TestbedServer::Deliver(connmgr::TConnection* conn, Peer& peer, Bytes reply, const Control& control) {
  if (control.mode == "bytewise" || control.mode == "delay") {
    peer.pending.insert(peer.pending.end(), reply.begin(), reply.end());
    // The reply has joined whatever was still queued, and the new time holds for the whole queue.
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
    // The signed difference survives a wrap of the 32-bit clock: due at 5 with the clock at
    // FFFFFFFB hex gives 10.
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
      // 0 stays the minimum for the peers after this one, so the next round starts without
      // waiting.
      wait = 0;
    }
  }
  WaitForActivity(wait);
}

}  // namespace testbed
