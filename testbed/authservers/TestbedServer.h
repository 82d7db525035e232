#pragma once
// The testbed's directory, authentication and profile servers in one
// connection manager, each on its own loopback port. A control file, read
// again before every reply, makes them misbehave for tests.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Auth1Certificate.h"
#include "Auth1PublicKeyBlock.h"
#include "MemberStore.h"
#include "WireBytes.h"
#include "TConnectionMgr.h"
#include "crypt/BlowfishKey.h"
#include "crypt/ElGamalPrivateKey.h"

namespace testbed {

struct ServerOptions {
  uint16_t dirPort = 0, authPort = 0, profilePort = 0;
  std::vector<std::string> authList, profileList;  // "a.b.c.d:port" answered by the directory
  std::string keysDir, storePath, controlPath;
  std::string recordPath;  // when set, every message received is appended here
  uint32_t certificateLifetime = 3600;
};

class TestbedServer : public connmgr::TConnectionMgr {
 public:
  static constexpr int kDirTag = 1, kAuthTag = 2, kProfileTag = 3;
  // Every member's certificate carries these; distinct bytes, so that a
  // byte-order slip in a client shows.
  static constexpr uint32_t kCommunityId = 0x0A0B0C0D;
  static constexpr uint16_t kTrustLevel = 0x0E0F;
  // A profile the member does not have yet.
  static constexpr int16_t kNoProfileStatus = -1510;
  // A request whose form differs from the protocol's.
  static constexpr int16_t kMalformedStatus = -1500;
  explicit TestbedServer(ServerOptions options);
  // Loads keys and store, listens; false with a reason on stderr.
  bool Start();
  // Pumps and paces the replies; returns after one round.
  void RunOnce();

 protected:
  void OnAccept(connmgr::TConnection* conn) override;
  void OnData(connmgr::TConnection* conn, const uint8_t* data, int length) override;
  void OnClose(connmgr::TConnection* conn) override;

 private:
  struct Peer {
    std::vector<uint8_t> input;
    std::vector<uint8_t> pending;  // reply bytes still to go out (paced modes)
    uint32_t releaseAt = 0;
    bool stalled = false;
    ZEVCryptMini::BlowfishKey sessionKey;
    bool authenticated = false;
    uint32_t userId = 0;
    ZEVAuth::Auth1Certificate memberCertificate;
  };
  struct Control {
    std::string target;  // dir, auth, profile or empty for all
    std::string mode;    // stall, close, oversized, bytewise, delay
    uint32_t delayMs = 0;
    std::string malformed;
    uint16_t keyBlockId = 0;       // the key block changes to this id at once
    uint16_t handOverBlockId = 0;  // the next login reply hands over this block
  };
  Control ReadControl(int tag) const;
  void HandleMessage(connmgr::TConnection* conn, Peer& peer, const std::vector<uint8_t>& message);
  std::vector<uint8_t> DirectoryReply(const std::vector<uint8_t>& message, const Control& control);
  std::vector<uint8_t> AuthReply(const std::vector<uint8_t>& message, const Control& control);
  std::vector<uint8_t> LoginReply(const std::vector<uint8_t>& message, const Control& control);
  std::vector<uint8_t> ProfileServerReply(Peer& peer, const std::vector<uint8_t>& message, const Control& control);
  std::vector<uint8_t> PeerChallenge(Peer& peer, Reader& r, const Control& control);
  std::vector<uint8_t> PeerProof(Peer& peer, Reader& r, const Control& control);
  std::vector<uint8_t> ProfileRequestReply(Peer& peer, const std::vector<uint8_t>& message, const Control& control);
  void Deliver(connmgr::TConnection* conn, Peer& peer, std::vector<uint8_t> reply, const Control& control);
  void SendChunk(connmgr::TConnection* conn, const uint8_t* bytes, size_t n);
  // Makes and signs the key block with this id; false when it cannot be signed.
  bool UseBlock(uint16_t id);
  void Record(int tag, const std::vector<uint8_t>& message) const;

  ServerOptions options_;
  MemberStore store_;
  ZEVCryptMini::ElGamalPrivateKey verifierKey_, authKey_, profileKey_, memberKey_;
  ZEVAuth::Auth1PublicKeyBlock keyBlock_;
  uint16_t blockId_ = 7;
  ZEVAuth::Auth1Certificate profileCertificate_;
  std::map<int, Peer> peers_;
};

}  // namespace testbed
