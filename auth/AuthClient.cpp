#include "AuthClient.h"

#include <cerrno>
#include <ctime>

#include "plat/resource.h"
#include "plat/sync.h"
#include "plat/thread.h"

namespace zevauth {

namespace {
// The system's number for a resource type that a module does not carry.
constexpr uint32_t kErrorResourceTypeNotFound = 1813;
// Longest wait on the sockets between two passes of the worker.
constexpr uint32_t kWorkerWaitSliceMs = 20;
}  // namespace

int CodeForStatus(int status, int otherCode) {
  switch (status) {
    case 0:
      return kOk;
    case -1501:
    case -1503:
    case -1504:
      return 5;
    case -1505:
    case -5:
      return 6;
    case -1502:
      return 7;
    case -1509:
      return 8;
    case -1507:
      return 9;
    case -1506:
      return 10;
    case -1508:
      return 11;
    case -8:
      return 19;
    case -1500:
      return 20;
    default:
      return otherCode;
  }
}

AuthClient::AuthClient() : TConnectionMgr(4, 0), sendBuffer_(kSendBufferSize, 0) {
  localTime = [] { return int64_t(std::time(nullptr)); };
}

AuthClient::~AuthClient() = default;

std::vector<ServerAddress>& AuthClient::ListOf(int base) {
  if (base >= kProfileBase) return profileServers_;
  if (base >= kAuthBase) return authServers_;
  return dirServers_;
}

size_t& AuthClient::PreferredOf(int base) {
  if (base >= kProfileBase) return preferredProfile_;
  if (base >= kAuthBase) return preferredAuth_;
  return preferredDir_;
}

int AuthClient::ConnectToServer(int base, int index, uint32_t timeout) {
  currentTag_ = base + index;
  const std::vector<ServerAddress>& list = ListOf(base);
  if (index < 0 || size_t(index) >= list.size()) return kEmptyList;
  // The walk starts at the server that answered last, so that servers that
  // stay silent at the head of a list cost their time-outs once, not in
  // every exchange. The tag names the server itself.
  const size_t server = (PreferredOf(base) + size_t(index)) % list.size();
  currentTag_ = base + int(server);
  currentPosition_ = index;
  connectTimeout = timeout;
  lastConnectTimeout_ = timeout;
  ++connectsStarted_;
  current_ = Connect(list[server].host.c_str(), uint16_t(list[server].port), currentTag_, nullptr, connmgr::kModeRaw);
  return current_ ? kOk : kNoServer;
}

int AuthClient::FinishMessage(int kind, int bodyLength, bool encrypt) {
  const int prefix = kind == 1 ? 2 : 4;
  int total = prefix + bodyLength;
  if (encrypt) {
    std::vector<uint8_t> sealed = profileSessionKey_.Encrypt(sendBuffer_.data() + prefix, size_t(bodyLength));
    total = prefix + 1 + int(sealed.size());
    if (sealed.empty() || total >= kSendBufferSize) {
      detail_ = uint32_t(total);
      messageLength_ = total;
      return kMessageTooLong;
    }
    sendBuffer_[size_t(prefix)] = 12;
    std::copy(sealed.begin(), sealed.end(), sendBuffer_.begin() + prefix + 1);
  }
  for (int i = 0; i < prefix; ++i) sendBuffer_[size_t(i)] = uint8_t(uint32_t(total) >> (8 * i));
  messageLength_ = total;
  return kOk;
}

int AuthClient::SendRequest(connmgr::TConnection* conn) {
  reassembly_.clear();
  expected_ = 0;
  replyDone_ = false;
  detail_ = 0;
  if (messageLength_ >= kSendBufferSize) {
    detail_ = uint32_t(messageLength_);
    return kMessageTooLong;
  }
  const int result = Send(conn, sendBuffer_.data(), int16_t(messageLength_));
  if (result != connmgr::E_SUCCESS) {
    detail_ = uint32_t(result);
    return kNoServer;
  }
  return kOk;
}

plat::DWORD AuthClient::WorkerLoop() {
  while (status_.load() == -1 && !stop_.load()) {
    Pump();
    // Between passes the worker waits on its sockets rather than spinning or
    // sleeping: a reply is handled as soon as it arrives, and the slice
    // bounds how late connect time-outs and a stop are noticed.
    if (status_.load() == -1 && !stop_.load()) WaitForActivity(kWorkerWaitSliceMs);
  }
  return plat::DWORD(status_.load());
}

void AuthClient::ReleaseClosingSlots() {
  // No pass runs between exchanges, so slots waiting for the peer's close
  // would pile up and starve the next exchange: free them now.
  for (int i = 0; i < ClientCount(); ++i) {
    connmgr::TConnection* c = Client(i);
    if (c->state == connmgr::CS_FLUSHING || c->state == connmgr::CS_ABOUT_TO_CLOSE) CloseConnection(c);
    if (c->state == connmgr::CS_CLOSING) c->Reset();
  }
}

int AuthClient::RunOnWorkerThread() {
  // The status is -1 before the worker starts, so the worker never
  // overwrites a result the caller set.
  status_.store(-1);
  stop_.store(false);
  int result;
  plat::StartedThread worker = plat::startThread([this] { return WorkerLoop(); });
  if (!worker) {
    detail_ = uint32_t(errno);
    result = kWaitFailed;
  } else if (plat::joinThread(worker.handle, workerWaitTimeout)) {
    plat::DWORD code = 0;
    result = plat::threadExitCode(worker.handle, &code) ? int(code) : kWaitFailed;
    plat::closeHandle(worker.handle);
  } else {
    // The manager has no lock: nothing here may touch it while the worker
    // still runs, so the caller waits for the worker's real end. The worker
    // notices the stop between passes and between the steps of a handler,
    // and no step is long (server keys are bounded), so this wait is short.
    stop_.store(true);
    (void)plat::joinThread(worker.handle, plat::INFINITE);
    plat::closeHandle(worker.handle);
    result = kWaitTimedOut;
  }
  if (!(peerAuth_ && result == kOk)) {
    CloseAll();
    Pump();
    ReleaseClosingSlots();
  }
  return result;
}

void AuthClient::OnConnect(connmgr::TConnection* conn) {
  if (conn != current_ || Stopping()) return;
  if (GetState(conn) == connmgr::CS_CONNECTED) {
    const int code = SendRequest(conn);
    if (code != kOk) EndExchange(code);
    return;
  }
  current_ = nullptr;
  const int tag = currentTag_;
  const int base = tag >= kProfileBase ? kProfileBase : tag >= kAuthBase ? kAuthBase : kDirBase;
  const int next = currentPosition_ + 1;
  int code;
  if (size_t(next) < ListOf(base).size()) {
    code = ConnectToServer(base, next, passCounter_ == 0 ? firstTryTimeout : retryTimeout);
  } else if (passCounter_ == 0) {
    passCounter_ = 1;
    code = ConnectToServer(base, 0, retryTimeout);
  } else {
    passCounter_ = 0;
    EndExchange(kNoServer);
    return;
  }
  if (code != kOk) EndExchange(code);
}

int AuthClient::ReplyFramingCode(int base) const {
  if (base >= kProfileBase) return peerAuth_ ? kPeerAuthFailed : kProfileStatus;
  if (base >= kAuthBase) return kLoginFailed;
  return kDirectoryFailed;
}

void AuthClient::OnData(connmgr::TConnection* conn, const uint8_t* data, int length) {
  // Only the exchange's own connection may answer it; a leftover connection
  // of an earlier step has nothing to say.
  if (conn != current_ || replyDone_ || length <= 0) return;
  const int tag = GetTag(conn);
  const int base = tag >= kProfileBase ? kProfileBase : tag >= kAuthBase ? kAuthBase : kDirBase;
  const size_t prefix = base >= kProfileBase ? 2 : 4;
  reassembly_.insert(reassembly_.end(), data, data + length);
  if (expected_ == 0) {
    if (reassembly_.size() < prefix) return;
    uint32_t declared = 0;
    for (size_t i = 0; i < prefix; ++i) declared |= uint32_t(reassembly_[i]) << (8 * i);
    // A declared length beyond any real reply, or one that cannot hold its
    // own header, is refused before anything more is collected.
    if (declared > kMaxReplyLength || declared < prefix + 1) {
      replyDone_ = true;
      reassembly_.clear();
      detail_ = declared;
      EndExchange(ReplyFramingCode(base));
      return;
    }
    expected_ = declared;
  }
  if (reassembly_.size() < expected_) return;
  reassembly_.resize(expected_);
  replyDone_ = true;
  PreferredOf(base) = size_t(tag - base);
  const std::vector<uint8_t> reply = std::move(reassembly_);
  reassembly_.clear();
  HandleReply(base, reply);
  if (!peerAuth_ && conn == current_ && GetState(conn) == connmgr::CS_CONNECTED) Close(conn);
}

void AuthClient::HandleReply(int base, const std::vector<uint8_t>& reply) {
  if (base >= kProfileBase) {
    HandleProfileServerReply(reply);
  } else if (base >= kAuthBase) {
    HandleAuthReply(reply);
  } else {
    HandleDirectoryReply(reply);
  }
}

int AuthClient::DeliverReply(int base, bool peerAuth, const uint8_t* data, size_t length) {
  status_.store(-1);
  peerAuth_ = peerAuth;
  HandleReply(base, std::vector<uint8_t>(data, data + length));
  peerAuth_ = false;
  return status_.load();
}

void AuthClient::AppendErrorText(const char* text, size_t length, bool first) {
  if (!first) errorText_ += ". ";
  errorText_.append(text, length);
  // The text is bounded, so callers can size their buffer once.
  if (errorText_.size() > kMaxErrorText) errorText_.resize(kMaxErrorText);
}

int AuthClient::RefuseOversizedKey(const ZEVCryptMini::ElGamalEngine& engine) {
  if (!engine.HasPublicKey() || engine.P().bitLength() <= kMaxServerKeyBits) return kOk;
  detail_ = engine.P().bitLength();
  return kNoSessionKey;
}

int AuthClient::RefuseOversizedKeys(const ZEVAuth::Auth1PublicKeyBlock& block) {
  for (const auto& key : block.Keys())
    if (const int code = RefuseOversizedKey(key.Engine())) return code;
  return kOk;
}

int AuthClient::EnsureVerifierKey(const std::string& module) {
  if (verifierFlag_) return kOk;
  const plat::ResourceView view = plat::findResource(module, "VKEY", 101);
  if (view && view.size > 0 && view.size <= 0xFFFF) {
    verifierKey_.Set(uint16_t(view.size), view.data);
    verifierFlag_ = verifierKey_.IsValid();
    return kOk;
  }
  detail_ = kErrorResourceTypeNotFound;
  return kNoVerifierKey;
}

}  // namespace zevauth
