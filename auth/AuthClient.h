#pragma once
// The one client object of ZEVauth: a connection manager that talks to the
// directory, authentication and profile servers. An exchange is prepared on
// the calling thread, pumped by a worker thread of its own while the caller
// waits, and wound up on the calling thread after the worker has ended; the
// manager is never driven by two threads at once. Calls must not overlap.
// Where the library departs from the original behaviour: DEPARTURES.md.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Auth1Certificate.h"
#include "Auth1PublicKeyBlock.h"
#include "ServerAddress.h"
#include "TConnectionMgr.h"
#include "crypt/BlowfishKey.h"
#include "crypt/ElGamalPrivateKey.h"
#include "crypt/ElGamalPublicKey.h"

namespace zevauth {

// Internal codes of the client's operations (the entry points map them).
enum AuthCode : int {
  kOk = 0,
  kNoServer = 1,
  kWaitTimedOut = 2,
  kWaitFailed = 3,
  kNoVerifierKey = 4,
  kKeyBlockRefused = 5,
  kLoginFailed = 12,
  kProfileStatus = 13,
  kEmptyList = 14,
  kNoSessionKey = 15,
  kDirectoryFailed = 16,
  kKeyBlockStatus = 17,
  kMessageTooLong = 18,
  kPeerAuthFailed = 19,
};

// Detail constants of malformed or refused replies.
enum AuthDetail : uint32_t {
  kDetailDirNoAddress = 0x0BAD0B51,
  kDetailDirNoEntries = 0x0BAD0B52,
  kDetailKeyBlockUnverified = 0x0BAD0B53,
  kDetailClearEntryLength = 0x0BAD0B54,
  kDetailCertificate = 0x0BAD0B55,
  kDetailKeyBlockEntry = 0x0BAD0B56,
  kDetailClearEntryType = 0x0BAD0B57,
  kDetailSecretUndecryptable = 0x0BAD0B58,
  kDetailSecretEntryLength = 0x0BAD0B59,
  kDetailPrivateKey = 0x0BAD0B5A,
  kDetailSessionEcho = 0x0BAD0B5B,
  kDetailSecretEntryType = 0x0BAD0B5C,
  kDetailChallenge = 0x0BAD0B5D,
  kDetailPeerCertificate = 0x0BAD0B5E,
};

class AuthClient : public connmgr::TConnectionMgr {
 public:
  static constexpr int kSendBufferSize = 3072;
  // Replies longer than this are refused before any byte is kept.
  static constexpr uint32_t kMaxReplyLength = 64 * 1024;
  static constexpr size_t kMaxErrorText = 1023;
  static constexpr int kDirBase = 1000;
  static constexpr int kAuthBase = 2000;
  static constexpr int kProfileBase = 3000;
  // Longest modulus of a key a server hands over (key block, certificates,
  // the member's private key): every operation with a longer one would hold
  // the worker for seconds.
  static constexpr unsigned kMaxServerKeyBits = 4096;

  AuthClient();
  ~AuthClient() override;

  // Protocol operations; each returns an internal code.
  int DirectoryQuery(int listSelector);
  // Passwords are kept in wiped storage only.
  int Login(const std::u16string& member, const ZEVCryptMini::SecureText16& password, const std::u16string& community,
            const ZEVCryptMini::SecureText16& newPassword, bool create);
  // Profile request of type 0, 2, 4 or 6 on fields (field number -> text).
  int ProfileOperation(int requestType, std::map<int, std::u16string>& fields, int32_t* resultTarget);
  int EnsureVerifierKey(const std::string& moduleName);

  // Exchange machinery.
  int RunOnWorkerThread();
  int ConnectToServer(int base, int index, uint32_t timeout);
  int FinishMessage(int kind, int bodyLength, bool encrypt);
  int SendRequest(connmgr::TConnection* conn);

  void AddDirServer(const ServerAddress& address) { dirServers_.push_back(address); }
  const std::vector<ServerAddress>& AuthServers() const { return authServers_; }
  const std::vector<ServerAddress>& ProfileServers() const { return profileServers_; }
  std::vector<ServerAddress>& ListOf(int base);
  // The index of the server of `base`'s list that answered last: exchanges
  // of that list start with it.
  size_t& PreferredOf(int base);

  // Outputs of the last operations.
  uint32_t UserId() const { return userId_; }
  uint32_t CommunityId() const { return communityId_; }
  uint16_t TrustLevel() const { return trustLevel_; }
  uint32_t Detail() const { return detail_; }
  const std::string& ServerErrorText() const { return errorText_; }
  void ClearServerErrorText() { errorText_.clear(); }
  const ZEVAuth::Auth1Certificate& MemberCertificate() const { return memberCertificate_; }
  ZEVCryptMini::ElGamalPrivateKey& MemberPrivateKey() { return memberPrivateKey_; }
  bool KeyBlockVerified() const { return keyBlockFlag_; }
  int PassCounter() const { return passCounter_; }
  // Connects started since construction (tests of the fail-over).
  int ConnectsStarted() const { return connectsStarted_; }
  uint32_t LastConnectTimeout() const { return lastConnectTimeout_; }

  // Hands one whole reply to the handlers of `base` as if it had arrived on
  // the exchange under way (fuzzing and tests); peerAuth picks the
  // profile server's peer-authentication handlers. Returns the status.
  int DeliverReply(int base, bool peerAuth, const uint8_t* data, size_t length);

  uint32_t firstTryTimeout = 5000;
  uint32_t retryTimeout = 10000;
  uint32_t workerWaitTimeout = 25000;
  std::string moduleName;
  // Seconds of the local time; tests move it to expire a certificate.
  std::function<int64_t()> localTime;
  // Called on the worker between the steps of a reply handler, where a stop
  // is noticed (tests hold a handler there).
  std::function<void()> onWorkerStep;
  // True once the caller has told the worker to stop (its wait ran out).
  bool StopRequested() const { return stop_.load(); }

 protected:
  void OnConnect(connmgr::TConnection* conn) override;
  void OnData(connmgr::TConnection* conn, const uint8_t* data, int length) override;

 private:
  plat::DWORD WorkerLoop();
  void EndExchange(int code) { status_.store(code); }
  void AppendErrorText(const char* text, size_t length, bool first);
  void ReleaseClosingSlots();
  int ReplyFramingCode(int base) const;
  void HandleReply(int base, const std::vector<uint8_t>& reply);
  void HandleDirectoryReply(const std::vector<uint8_t>& reply);
  void HandleAuthReply(const std::vector<uint8_t>& reply);
  void HandleKeyBlockReply(const std::vector<uint8_t>& reply);
  void HandleLoginReply(const std::vector<uint8_t>& reply);
  void HandleProfileServerReply(const std::vector<uint8_t>& reply);
  void HandlePeerMessage51(const std::vector<uint8_t>& reply);
  void HandlePeerMessage53(const std::vector<uint8_t>& reply);
  void HandleProfileReply(const std::vector<uint8_t>& reply);
  // One login attempt: the key block first unless it is held, then the
  // login request.
  int LoginOnce();
  // Whether the last login reply refused the key block it named.
  bool RefusedForKeyBlock() const;
  int BuildAndSendLogin();
  int PeerAuthenticate();
  int64_t Now() const { return localTime(); }
  // Checked by the handlers before each costly step: a stopped worker leaves
  // the handler without touching the status the caller owns.
  bool Stopping() const {
    if (onWorkerStep) onWorkerStep();
    return stop_.load();
  }
  // Code 15 with the modulus size as detail when a key from a server is
  // longer than kMaxServerKeyBits; else 0.
  int RefuseOversizedKey(const ZEVCryptMini::ElGamalEngine& engine);
  int RefuseOversizedKeys(const ZEVAuth::Auth1PublicKeyBlock& block);

  std::vector<ServerAddress> dirServers_;
  std::vector<ServerAddress> authServers_;
  std::vector<ServerAddress> profileServers_;
  connmgr::TConnection* current_ = nullptr;
  int passCounter_ = 0;
  int currentTag_ = 0;
  // Position in the walk of the current list, counted from its preferred server.
  int currentPosition_ = 0;
  size_t preferredDir_ = 0, preferredAuth_ = 0, preferredProfile_ = 0;
  std::vector<uint8_t> sendBuffer_;
  int messageLength_ = 0;
  std::vector<uint8_t> reassembly_;
  uint32_t expected_ = 0;
  bool replyDone_ = false;
  int listSelector_ = 2;
  uint32_t detail_ = 0;
  std::string errorText_;
  bool peerAuth_ = false;
  ZEVCryptMini::BlowfishKey loginSessionKey_;
  ZEVCryptMini::BlowfishKey profileSessionKey_;
  std::atomic<int> status_{0};
  // Set by the caller when the wait ran out: the worker leaves its loop
  // without touching the status the caller owns.
  std::atomic<bool> stop_{false};
  uint32_t userId_ = 0;
  uint32_t communityId_ = 0;
  uint16_t trustLevel_ = 0;
  std::u16string member_, community_;
  ZEVCryptMini::SecureText16 password_, newPassword_;
  bool create_ = false;
  int64_t clockOffset_ = 0;
  std::map<int, std::u16string> fields_;
  int32_t* resultTarget_ = nullptr;
  int connectsStarted_ = 0;
  uint32_t lastConnectTimeout_ = 0;

  // Keys and certificates shared by the protocol steps.
  ZEVCryptMini::ElGamalPublicKey verifierKey_;
  ZEVCryptMini::ElGamalPrivateKey memberPrivateKey_;
  ZEVAuth::Auth1Certificate memberCertificate_;
  ZEVAuth::Auth1Certificate peerCertificate_;
  ZEVAuth::Auth1PublicKeyBlock keyBlock_;
  ZEVCryptMini::BlowfishKey challengeSecret_;
  bool verifierFlag_ = false;
  bool keyBlockFlag_ = false;
};

// Internal code for a server status; otherCode for statuses not in the table.
int CodeForStatus(int status, int otherCode);

}  // namespace zevauth
