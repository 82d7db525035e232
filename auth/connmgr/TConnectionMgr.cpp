#include "TConnectionMgr.h"

#include <algorithm>

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "plat/clock.h"
#include "plat/thread.h"

namespace connmgr {

namespace {
#ifdef ZEV_CONNMGR_SHELL_BUILD
constexpr uint32_t kDefaultKeepAlive = 15000;
constexpr uint32_t kDefaultIdleClose = 45000;
constexpr uint32_t kDefaultConnectTimeout = 15000;
#else
constexpr uint32_t kDefaultKeepAlive = 10000;
constexpr uint32_t kDefaultIdleClose = 120000;
constexpr uint32_t kDefaultConnectTimeout = 120000;
#endif
constexpr uint32_t kDefaultClosingTimeout = 45000;
constexpr int kStatusTag = -10;
#ifndef ZEV_CONNMGR_SHELL_BUILD
constexpr const char* kStatusRefusal =
    "HTTP/1.0 403 Forbidden\n\n<html><head><title>Query Denied</title></head><body><h1>Query Denied</h1>"
    "You are not a valid host for this query.</body></html>";
#endif

bool hasSocket(const TConnection& c) { return c.Handle() != plat::INVALID_SOCKET && c.IsOpen(); }
}  // namespace

TConnectionMgr::TConnectionMgr(int clientConnections, int listeningSockets)
    : keepAliveInterval(kDefaultKeepAlive),
      idleCloseTime(kDefaultIdleClose),
      connectTimeout(kDefaultConnectTimeout),
      closingTimeout(kDefaultClosingTimeout),
      clientCount_(clientConnections < 0 ? 0 : clientConnections),
      listenCount_((listeningSockets < 0 ? 0 : listeningSockets) + 1),
      clock_([] { return uint32_t(plat::tickCount()); }) {
  startTime_ = clock_();
}

TConnectionMgr::~TConnectionMgr() {
  for (TMessageBlock* block : inbound_) block->Release();
  inbound_.clear();
  hostCache_.reset();
  if (clients_ && listeners_) CloseAll();
  // CloseAll reports only the open and pending connections; a file transfer
  // in any other state (a refused connect the next pass would have
  // reported, one about to close) still holds its file and request.
  for (int i = 0; clients_ && i < clientCount_; ++i) ReleaseFileRequest(&clients_[i]);
  clients_.reset();
  listeners_.reset();
  if (wsaData_.highVersion != 0) plat::socketCleanup();
}

int TConnectionMgr::Init() {
  if (wsaData_.highVersion == 0) {
    if (plat::socketStartup(0x0101, &wsaData_) != 0) {
      wsaData_.highVersion = 0;
      return lastResult_ = E_WSOCK;
    }
  }
  if (clientCount_ == 0) return lastResult_ = E_BADVAL;
  if (!clients_) {
    clients_.reset(new (std::nothrow) TConnection[clientCount_]);
    listeners_.reset(new (std::nothrow) TConnection[listenCount_]);
    if (!clients_ || !listeners_) {
      clients_.reset();
      listeners_.reset();
      return lastResult_ = E_MEMORY;
    }
  }
  hostCache_.reset(new (std::nothrow) THostCache());
  for (int i = 0; i < clientCount_; ++i) clients_[i].index = i;
  for (int i = 0; i < listenCount_; ++i) listeners_[i].index = i;
  OpenStatusPort();
  return lastResult_ = E_SUCCESS;
}

void TConnectionMgr::OpenStatusPort() {
  if (!HasStatusPort()) return;
#ifdef ZEV_CONNMGR_SHELL_BUILD
  (void)Listen(GetStatusPort(), kStatusTag, kModeStatus);
#else
  (void)Listen(GetStatusPort(), kStatusTag, kModeStatus, false);
#endif
}

void TConnectionMgr::Pump() {
  const uint32_t start = clock_();
  CheckTimeouts();
  ReadPass();
  WritePass();
  KeepAlivePass();
  ++passCount_;
  lastPassTime_ = clock_() - start;
  if (lastPassTime_ > longestPass_) longestPass_ = lastPassTime_;
  totalPassTime_ += lastPassTime_;
}

void TConnectionMgr::Sleep() {
  if (int64_t(passPeriod) - int64_t(lastPassTime_) >= 0) plat::sleepMilliseconds(passPeriod - lastPassTime_);
}

void TConnectionMgr::WaitForActivity(uint32_t maxWaitMs) {
  plat::SocketSet readSet, writeSet;
  for (int i = 0; listeners_ && i < listenCount_; ++i)
    if (listeners_[i].state == CS_CONNECTED && hasSocket(listeners_[i])) readSet.add(listeners_[i].Handle());
  for (int i = 0; clients_ && i < clientCount_; ++i) {
    TConnection& c = clients_[i];
    const bool outputQueued = !c.OutputQueueEmpty() || (c.SendBuffer() && c.SendBuffer()->Used() > 0);
    switch (c.state) {
      case CS_CONNECT_FAILED:
      case CS_ABOUT_TO_CLOSE:
        return;
      case CS_FLUSHING:
        if (!outputQueued) return;  // the next pass closes it
        break;
      default:
        break;
    }
    if (!hasSocket(c)) continue;
    if (c.state == CS_PENDING || ((c.state == CS_CONNECTED || c.state == CS_FLUSHING) && outputQueued))
      writeSet.add(c.Handle());
    if (c.state == CS_CONNECTED || c.state == CS_CLOSING || c.state == CS_FLUSHING) readSet.add(c.Handle());
  }
  if (readSet.size() == 0 && writeSet.size() == 0) {
    plat::sleepMilliseconds(maxWaitMs);
    return;
  }
  // A failed connect shows in the error set only.
  plat::SocketSet errorSet = writeSet;
  (void)plat::selectSockets(&readSet, &writeSet, &errorSet, int(maxWaitMs));
}

bool TConnectionMgr::IsListener(const TConnection* conn) const {
  return listeners_ && conn >= &listeners_[0] && conn < &listeners_[0] + listenCount_;
}

void TConnectionMgr::CountConnection() {
  ++currentConnections_;
  if (currentConnections_ > mostConnections_) mostConnections_ = currentConnections_;
}

void TConnectionMgr::HandleConnect(TConnection* conn) {
  CountConnection();
  --pendingConnects_;
  switch (conn->mode) {
    case kModeQueued:
    case kModeMessage:
    case kModeBlock:
    case kModeRaw:
      OnConnect(conn);
      break;
#ifdef ZEV_CONNMGR_SHELL_BUILD
    case kModeHttpFile: {
      auto* request = static_cast<THttpFileRequest*>(conn->userData);
      if (!request) break;
      char line[256];
      std::snprintf(line, sizeof line, "GET %.240s HTTP/1.0\n\n", request->path.c_str());
      SendString(conn, line);
      break;
    }
#endif
    default:
      break;
  }
}

void TConnectionMgr::HandleAccept(TConnection* conn) {
  CountConnection();
  if (conn->mode != kModeStatus) {
    OnAccept(conn);
    return;
  }
#ifdef ZEV_CONNMGR_SHELL_BUILD
  SendStatus(conn);
#else
  if (MayQueryStatus(conn->PeerAddress())) {
    SendStatus(conn);
  } else {
    SendString(conn, kStatusRefusal);
    Close(conn);
  }
#endif
}

void TConnectionMgr::HandleClose(TConnection* conn) {
  if (IsListener(conn)) {
    --listeningSockets_;
  } else {
    --currentConnections_;
  }
  auto* request = conn->mode == kModeHttpFile ? static_cast<THttpFileRequest*>(conn->userData) : nullptr;
  if (request && request->file) {
    std::fclose(request->file);
    request->file = nullptr;
  }
  if (conn->mode != kModeStatus) OnClose(conn);
  ReleaseFileRequest(conn);
}

void TConnectionMgr::ReleaseFileRequest(TConnection* conn) {
  auto* request = conn->mode == kModeHttpFile ? static_cast<THttpFileRequest*>(conn->userData) : nullptr;
  delete request;  // closes its file, if still open
  conn->userData = nullptr;
}

std::string TConnectionMgr::StatusText() const {
  const uint32_t up = clock_() - startTime_;
  const uint32_t days = up / 86400000u;
  const uint32_t hours = (up / 3600000u) % 24;
  const uint32_t minutes = up / 60000u - (days * 24 + hours) * 60;
  const uint32_t seconds = up / 1000u - ((days * 24 + hours) * 60 + minutes) * 60;
  char line[512];
  std::snprintf(line, sizeof line, "<p>Uptime: %u days, %02uh:%02um:%02us [%u ticks]\n", days, hours, minutes, seconds,
                up);
  std::string text = line;
  int openSockets = 0;
  for (int i = 0; clients_ && i < clientCount_; ++i) openSockets += clients_[i].IsOpen() ? 1 : 0;
#ifdef ZEV_CONNMGR_SHELL_BUILD
  (void)openSockets;
  std::snprintf(line, sizeof line,
                "<p>CM: c = %d, l = %d, pc = %u, qd = %d, ec = %d, ms = %u, mr = %u, bs = %u, br = %u\n</body></html>\n",
                currentConnections_, listeningSockets_, pendingConnects_, int(inbound_.size()), lastResult_,
                messagesSent_, messagesReceived_, bytesSent_, bytesReceived_);
#else
  std::snprintf(line, sizeof line,
                "<p>CM: c = %d, mc = %d, ic = %d, l = %d, pc = %u, qd = %d, ec = %d, ms = %u, mr = %u, bs = %u, br = "
                "%u\n</body></html>\n",
                currentConnections_, mostConnections_, openSockets, listeningSockets_, pendingConnects_,
                int(inbound_.size()), lastResult_, messagesSent_, messagesReceived_, bytesSent_, bytesReceived_);
#endif
  return text + line;
}

void TConnectionMgr::SendStatus(TConnection* conn) {
#ifdef ZEV_CONNMGR_SHELL_BUILD
  if (!MayQueryStatus(conn->PeerAddress())) {
    Close(conn);
    return;
  }
#endif
  const std::string text = StatusText();
  const size_t firstEnd = text.find('\n') + 1;
  Send(conn, reinterpret_cast<const uint8_t*>(text.data()), int16_t(firstEnd));
  Send(conn, reinterpret_cast<const uint8_t*>(text.data() + firstEnd), int16_t(text.size() - firstEnd));
  Close(conn);
}

void TConnectionMgr::DropQueued(int index) {
  for (auto it = inbound_.begin(); it != inbound_.end();) {
    if ((*it)->ConnectionIndex() == index) {
      (*it)->Release();
      it = inbound_.erase(it);
    } else {
      ++it;
    }
  }
}

TMessageBlock* TConnectionMgr::TakeInbound() {
  if (inbound_.empty()) return nullptr;
  TMessageBlock* block = inbound_.front();
  inbound_.pop_front();
  return block;
}

void TConnectionMgr::CloseConnection(TConnection* conn) {
  DropQueued(conn->index);
  conn->state = CS_CLOSING;
  HandleClose(conn);
  conn->Shutdown();
}

void TConnectionMgr::CheckTimeouts() {
  for (int i = 0; i < clientCount_; ++i) {
    TConnection* c = &clients_[i];
    // The clock is read per connection: a hook run for an earlier slot may
    // have connected this one just now, and an older reading would make its
    // idle time wrap to a huge value and fail it at once.
    const uint32_t idle = clock_() - c->lastActivity;
    switch (c->state) {
      case CS_PENDING:
        if (idle > connectTimeout) {
          c->state = CS_CONNECT_FAILED;
          DropQueued(i);
        }
        break;
      case CS_CONNECT_FAILED:
        HandleConnect(c);
        c->state = CS_CLOSED_BY_ERROR;
        HandleClose(c);
        c->Reset();
        break;
#ifdef ZEV_CONNMGR_SHELL_BUILD
      case CS_CONNECTED:
        // A file transfer whose server stops sending is closed as unfinished.
        if (c->mode == kModeHttpFile && receiveTimeout != 0 && idle > receiveTimeout) c->state = CS_ABOUT_TO_CLOSE;
        break;
#endif
      case CS_CLOSING:
        if (idle > closingTimeout) c->Reset();
        break;
      case CS_ABOUT_TO_CLOSE:
        CloseConnection(c);
        break;
      case CS_FLUSHING:
        if ((c->OutputQueueEmpty() && (!c->SendBuffer() || c->SendBuffer()->Used() == 0)) || idle > closingTimeout)
          CloseConnection(c);
        break;
      default:
        break;
    }
  }
}

void TConnectionMgr::CheckConnectErrors(const plat::SocketSet& errors) {
  for (int i = 0; i < clientCount_; ++i) {
    TConnection* c = &clients_[i];
    if (c->state == CS_PENDING && hasSocket(*c) && errors.contains(c->Handle()) && c->PendingSocketError() != 0) {
      c->state = CS_CONNECT_FAILED;
      DropQueued(i);
    }
  }
}

void TConnectionMgr::ReadPass() {
  plat::SocketSet readSet;
  auto eligible = [](const TConnection& c) {
    return hasSocket(c) && (c.state == CS_PENDING || c.state == CS_CONNECTED || c.state == CS_CLOSING ||
                            c.state == CS_FLUSHING);
  };
  for (int i = 0; i < listenCount_; ++i)
    if (eligible(listeners_[i])) readSet.add(listeners_[i].Handle());
  for (int i = 0; i < clientCount_; ++i)
    if (eligible(clients_[i])) readSet.add(clients_[i].Handle());
  if (readSet.size() == 0) return;
  if (readSelectOn) {
    plat::SocketSet errorSet = readSet;
    const int n = plat::selectSockets(&readSet, nullptr, &errorSet, 0);
    if (n == 0) return;
    if (n == plat::SOCKET_ERROR) {
      CheckConnectErrors(errorSet);
      return;
    }
    if (errorSet.size() > 0) CheckConnectErrors(errorSet);
  }
  AcceptPass(readSet);
  ReadConnections(readSet);
}

void TConnectionMgr::AcceptPass(const plat::SocketSet& ready) {
  for (int i = 0; i < listenCount_; ++i) {
    TConnection* l = &listeners_[i];
    if (l->state != CS_CONNECTED || !hasSocket(*l) || !ready.contains(l->Handle())) continue;
    const plat::SOCKET s = l->Accept();
    if (s != plat::INVALID_SOCKET) AttachAccepted(s, l);
  }
}

void TConnectionMgr::AttachAccepted(plat::SOCKET s, TConnection* listener) {
  TConnection* conn = nullptr;
  for (int i = 0; i < clientCount_ && !conn; ++i)
    if (clients_[i].state == CS_CLOSED) conn = &clients_[i];
  if (!conn) {
    plat::shutdownSocket(s, plat::SD_SEND);
    plat::closeSocket(s);
    return;
  }
  conn->Attach(s);
  if (!conn->IsOpen()) {
    plat::closeSocket(s);
    return;
  }
  conn->MakeNonBlocking();
  conn->state = CS_CONNECTED;
  conn->lastActivity = conn->lastKeepAlive = clock_();
  conn->keepAliveCount = 0;
  conn->keepAlive = keepAliveOn;
  conn->tag = listener->tag;
  conn->mode = listener->mode;
#ifndef ZEV_CONNMGR_SHELL_BUILD
  conn->SetNoDelay(listener->GetNoDelay());
#endif
  HandleAccept(conn);
}

void TConnectionMgr::ReadConnections(const plat::SocketSet& ready) {
  for (int i = 0; i < clientCount_; ++i) {
    TConnection* c = &clients_[i];
    if (!(c->state == CS_CONNECTED || c->state == CS_CLOSING || c->state == CS_FLUSHING)) continue;
    if (!hasSocket(*c) || !ready.contains(c->Handle())) continue;
    int r;
    do {
      r = c->FillReceiveBuffer();
    } while (r > 0);
    if (r == 0 || c->LastError() != plat::WSAEWOULDBLOCK) {
      if (c->state == CS_CLOSING) {
        c->Reset();
        continue;
      }
      c->state = CS_ABOUT_TO_CLOSE;
    }
    if (c->state == CS_CLOSING || c->state == CS_FLUSHING) {
      if (c->IsOpen()) c->FillReceiveBuffer();
      if (c->ReceiveBuffer()) c->ReceiveBuffer()->Clear();
      if (c->state == CS_CLOSING && c->SendBuffer()) c->SendBuffer()->Clear();
      continue;
    }
    DeliverFrames(c);
  }
}

void TConnectionMgr::DeliverFrames(TConnection* c) {
  int length = 0;
  while ((c->state == CS_CONNECTED || c->state == CS_ABOUT_TO_CLOSE) && c->GetFrame(&length)) {
    if (length < 0) {
      CloseConnection(c);
      break;
    }
    TMessageBlock* block = TMessageBlock::Create(length + 2, uint16_t(c->index), clock_());
    if (!block) {
      // A frame we cannot hold is not left to be retried for ever.
      lastResult_ = E_MEMORY;
      CloseConnection(c);
      break;
    }
    c->CopyFrame(block->Payload(), length);
    bool activity = true;
    switch (c->mode) {
      case kModeQueued:
        inbound_.push_back(block);
        block = nullptr;
        break;
      case kModeMessage:
        OnMessage(c, block->Payload() + 2, length - 2);
        break;
      case kModeHttpFile: {
        auto* request = static_cast<THttpFileRequest*>(c->userData);
        activity = !(request && request->status != 200);
        HttpBodyFrame(c, block->Payload(), length);
        break;
      }
      case kModeRaw:
        OnData(c, block->Payload(), length);
        break;
      default:
        break;  // block frames have no receiver
    }
    if (block) block->Release();
    if (activity) {
      c->keepAliveCount = 0;
      c->lastActivity = clock_();
    }
  }
}

void TConnectionMgr::HttpBodyFrame(TConnection* conn, const uint8_t* bytes, int length) {
  auto* request = static_cast<THttpFileRequest*>(conn->userData);
  if (request && request->haveHeader && request->status != 200) return;
  if (!request || !request->haveHeader || !request->file) {
    CloseConnection(conn);
    return;
  }
  // Bytes past the Content-Length are not part of the body.
  if (request->lengthGiven) length = std::min(length, request->contentLength - request->bytesWritten);
  if (length <= 0) return;
  const size_t written = std::fwrite(bytes, 1, size_t(length), request->file);
  if (written < size_t(length)) {
    CloseConnection(conn);
    return;
  }
  request->bytesWritten += length;
  // The whole body is here: a server that keeps the connection open after
  // it holds nothing more back.
  if (request->lengthGiven && request->bytesWritten == request->contentLength) CloseConnection(conn);
}

void TConnectionMgr::WritePass() {
  plat::SocketSet writeSet;
  auto eligible = [](const TConnection& c) {
    return hasSocket(c) && (c.state == CS_PENDING || c.state == CS_CONNECTED || c.state == CS_FLUSHING);
  };
  for (int i = 0; i < clientCount_; ++i)
    if (eligible(clients_[i])) writeSet.add(clients_[i].Handle());
  if (writeSet.size() == 0) return;
  if (writeSelectOn) {
    plat::SocketSet errorSet = writeSet;
    const int n = plat::selectSockets(nullptr, &writeSet, &errorSet, 0);
    if (n == 0) return;
    if (n == plat::SOCKET_ERROR) {
      CheckConnectErrors(errorSet);
      return;
    }
    if (errorSet.size() > 0) CheckConnectErrors(errorSet);
  }
  for (int i = 0; i < clientCount_; ++i) {
    TConnection* c = &clients_[i];
    if (!eligible(*c) || !writeSet.contains(c->Handle())) continue;
    const int error = c->PendingSocketError();
    if (error == 0 && c->state == CS_PENDING) {
      c->state = CS_CONNECTED;
      c->MarkConnected();
      HandleConnect(c);
      c->keepAliveCount = 0;
      c->lastActivity = clock_();
    } else if (error == 0 && (c->state == CS_CONNECTED || c->state == CS_FLUSHING)) {
      while (c->MoveQueuedToSendBuffer()) {
      }
      int r;
      do {
        r = c->FlushSendBuffer();
      } while (r > 0);
      if (r < 0 && c->LastError() != plat::WSAEWOULDBLOCK) c->state = CS_ABOUT_TO_CLOSE;
    } else if (error == plat::WSAECONNREFUSED && c->state == CS_PENDING) {
      c->state = CS_CONNECT_FAILED;
    }
  }
}

void TConnectionMgr::KeepAlivePass() {
  if (!keepAliveOn) return;
  for (int i = 0; i < clientCount_; ++i) {
    TConnection* c = &clients_[i];
    if (c->state != CS_CONNECTED || !c->keepAlive) continue;
    const uint32_t now = clock_();  // per connection, as in CheckTimeouts
    const uint32_t idle = now - c->lastActivity;
    if (idleCloseOn && idle > idleCloseTime) {
      c->state = CS_ABOUT_TO_CLOSE;
    } else if (idle > keepAliveInterval && now - c->lastKeepAlive > keepAliveInterval) {
      OnKeepAlive(c);
      ++c->keepAliveCount;
      c->lastKeepAlive = now;
    }
  }
}

bool TConnectionMgr::ResolveHost(const char* name, uint32_t* address) {
  const uint32_t now = clock_();
  if (hostCache_ && hostCache_->Find(name, now, address)) return true;
  uint32_t found = 0;
  if (name[0] >= '0' && name[0] <= '9') {
    found = plat::inetAddress(name);
    if (found == INADDR_NONE) {
      lastResult_ = E_FAILURE;
      return false;
    }
  } else {
    std::vector<uint32_t> addresses;
    if (plat::resolveHost(name, addresses) != 0 || addresses.empty()) {
      lastResult_ = E_FAILURE;
      return false;
    }
    found = addresses.front();
  }
  if (hostCache_) hostCache_->Store(name, found, now);
  *address = found;
  lastResult_ = E_SUCCESS;
  return true;
}

TConnection* TConnectionMgr::Connect(const char* host, uint16_t port, int tag, void* userData, int mode) {
  if (!clients_ || !host) {
    lastResult_ = E_FAILURE;
    return nullptr;
  }
  // Names the connection cannot hold are refused rather than cut to
  // another host's name.
  if (std::strlen(host) >= size_t(TSocket::kHostNameSize)) {
    lastResult_ = E_FAILURE;
    return nullptr;
  }
  uint32_t address = 0;
  if (!ResolveHost(host, &address)) return nullptr;
  TConnection* conn = nullptr;
  for (int i = 0; i < clientCount_ && !conn; ++i)
    if (clients_[i].state == CS_CLOSED) conn = &clients_[i];
  if (!conn) {
    lastResult_ = E_NOFREE;
    return nullptr;
  }
  conn->userData = userData;
  conn->SetPeer(host, address, port);
  if (conn->Open()) {
    conn->SetPeer(host, address, port);
    conn->MakeNonBlocking();
  }
  conn->mode = mode;
  conn->tag = tag;
  if (conn->IsOpen()) (void)conn->ConnectToPeer();
  conn->state = CS_PENDING;
  conn->lastActivity = conn->lastKeepAlive = clock_();
  conn->keepAliveCount = 0;
  conn->keepAlive = keepAliveOn;
  ++pendingConnects_;
  lastResult_ = E_SUCCESS;
  return conn;
}

#ifdef ZEV_CONNMGR_SHELL_BUILD
int TConnectionMgr::Listen(uint16_t port, int tag, int mode) {
  const bool delay = true;
  const bool setDelay = false;
#else
int TConnectionMgr::Listen(uint16_t port, int tag, int mode, bool delay) {
  const bool setDelay = true;
#endif
  if (!listeners_) return lastResult_ = E_FAILURE;
  TConnection* slot = nullptr;
  for (int i = 0; i < listenCount_ && !slot; ++i)
    if (listeners_[i].state == CS_CLOSED) slot = &listeners_[i];
  if (!slot) return lastResult_ = E_NOFREE;
  if (!slot->Open()) return lastResult_ = E_INITFAIL;
  // The listen option flag names a TCP option of another platform; no
  // derived class asks for it, so nothing is set here.
  (void)ListenOptionFlag();
  if (!slot->BindAny(port, listenAddress_)) {
    slot->Reset();
    return lastResult_ = E_BINDFAIL;
  }
  if (!slot->ListenOn(port)) {
    slot->Reset();
    return lastResult_ = E_LISTENFAIL;
  }
  slot->state = CS_CONNECTED;
  slot->tag = tag;
  slot->MakeNonBlocking();
  slot->mode = mode;
  if (setDelay && slot->GetNoDelay() != !delay) slot->SetNoDelay(!delay);
  (void)delay;
  ++listeningSockets_;
  return lastResult_ = E_SUCCESS;
}

int TConnectionMgr::Send(TConnection* conn, const uint8_t* bytes, int16_t length) {
  if (length <= 0 || !conn) return lastResult_ = E_FAILURE;
  if (conn->state != CS_CONNECTED && conn->state != CS_ABOUT_TO_CLOSE) return E_NOTCONNECTED;
  TMessageBlock* block = TMessageBlock::Create(length + 2, uint16_t(conn->index), clock_());
  if (!block) return lastResult_ = E_FAILURE;
  const int framed = length + 2;
  block->Payload()[0] = uint8_t(framed);
  block->Payload()[1] = uint8_t(framed >> 8);
  std::memcpy(block->Payload() + 2, bytes, size_t(length));
  conn->QueueOutput(block);
  ++messagesSent_;
  bytesSent_ += uint32_t(length);
  return lastResult_ = E_SUCCESS;
}

int TConnectionMgr::SendString(TConnection* conn, const char* text) {
  const size_t n = std::strlen(text) + 1;
  if (n > 32767) return lastResult_ = E_FAILURE;
  return Send(conn, reinterpret_cast<const uint8_t*>(text), int16_t(n));
}

int TConnectionMgr::Close(TConnection* conn) {
  if (!conn || conn->state != CS_CONNECTED) return lastResult_ = E_FAILURE;
  conn->state = CS_FLUSHING;
  return lastResult_ = E_SUCCESS;
}

int TConnectionMgr::Disconnect(TConnection* conn) {
  if (conn && conn->state == CS_PENDING) {
    CountConnection();
    --pendingConnects_;
    CloseConnection(conn);
  } else if (conn && conn->state == CS_CONNECTED) {
    CloseConnection(conn);
  }
  return lastResult_ = E_SUCCESS;
}

int TConnectionMgr::CloseAll() {
  for (int i = 0; i < clientCount_; ++i) Disconnect(&clients_[i]);
  for (int i = 0; i < listenCount_; ++i)
    if (listeners_[i].state == CS_CONNECTED) CloseConnection(&listeners_[i]);
  lastResult_ = E_SUCCESS;
  return 0;
}

#ifdef ZEV_CONNMGR_SHELL_BUILD
TConnection* TConnectionMgr::GetFile(const char* host, uint16_t port, int tag, const char* path,
                                     const char* localFileName) {
  // The request line has room for 240 characters of path; a longer path
  // would be cut and fetch another file, so it is refused before anything
  // starts.
  if (!path || !localFileName || std::strlen(path) > kMaxGetPath) {
    lastResult_ = E_BADVAL;
    return nullptr;
  }
  TConnection* conn = Connect(host, port, tag, nullptr, kModeHttpFile);
  if (!conn) {
    lastResult_ = E_NOFREE;
    return nullptr;
  }
  auto* request = new (std::nothrow) THttpFileRequest();
  if (!request) {
    Disconnect(conn);
    lastResult_ = E_MEMORY;
    return nullptr;
  }
  request->path = path;
  request->localFileName = localFileName;
  request->file = std::fopen(localFileName, "wb");
  if (!request->file) {
    Disconnect(conn);
    delete request;
    lastResult_ = E_FILEOPEN;
    return nullptr;
  }
  conn->userData = request;
  return conn;
}

int TConnectionMgr::GetFileContentLength(const TConnection* conn) const {
  auto* r = conn && conn->mode == kModeHttpFile ? static_cast<THttpFileRequest*>(conn->userData) : nullptr;
  return r ? r->contentLength : -1;
}

bool TConnectionMgr::GetFileComplete(const TConnection* conn) const {
  auto* r = conn && conn->mode == kModeHttpFile ? static_cast<THttpFileRequest*>(conn->userData) : nullptr;
  if (!r || !r->haveHeader || r->status != 200 || r->lengthRefused) return false;
  return !r->lengthGiven || r->bytesWritten == r->contentLength;
}

int TConnectionMgr::GetFileStatus(const TConnection* conn) const {
  auto* r = conn && conn->mode == kModeHttpFile ? static_cast<THttpFileRequest*>(conn->userData) : nullptr;
  return r ? r->status : -1;
}

int TConnectionMgr::GetFileBytesReceived(const TConnection* conn) const {
  auto* r = conn && conn->mode == kModeHttpFile ? static_cast<THttpFileRequest*>(conn->userData) : nullptr;
  return r ? r->bytesWritten : -1;
}
#endif

}  // namespace connmgr
