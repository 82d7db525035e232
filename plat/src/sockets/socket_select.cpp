// The select style: readiness of sets of sockets, with the platform's view of
// a failed connect (in the error set, never writable).

#include <poll.h>

#include <algorithm>
#include <cerrno>

#include "sockets/socket_table.h"

namespace plat {
namespace {

// One entry per distinct socket, however many of the sets name it. The record reference keeps the
// descriptor open during the poll, so a close in another thread cannot let its number be reused.
struct Watched {
  SOCKET id;
  sockets::RecordPtr record;
  bool read = false, write = false, error = false;
  bool readReady = false, writeReady = false, errorReady = false;
};

// The member pointer picks which flag to raise. With 256 in the read set and 256 and 257 in the
// error set, the list ends with two entries, the first having both flags.
void watch(std::vector<Watched>& list, const SocketSet* set, bool Watched::*want) {
  if (!set) return;
  for (SOCKET s : set->sockets()) {
    auto it = std::find_if(list.begin(), list.end(), [s](const Watched& w) { return w.id == s; });
    if (it == list.end()) {
      list.push_back(Watched{s, nullptr});
      it = list.end() - 1;
    }
    (*it).*want = true;
  }
}

}  // namespace

// A socket already present counts as added even when the set is full.
bool SocketSet::add(SOCKET s) {
  if (contains(s)) return true;
  if (sockets_.size() >= kSocketSetLimit) return false;
  sockets_.push_back(s);
  return true;
}

bool SocketSet::contains(SOCKET s) const { return std::find(sockets_.begin(), sockets_.end(), s) != sockets_.end(); }

void SocketSet::keepOnly(const std::vector<SOCKET>& ready) {
  std::erase_if(sockets_, [&](SOCKET s) { return std::find(ready.begin(), ready.end(), s) == ready.end(); });
}

int selectSockets(SocketSet* readSet, SocketSet* writeSet, SocketSet* errorSet, int timeoutMs) {
  std::vector<Watched> list;
  watch(list, readSet, &Watched::read);
  watch(list, writeSet, &Watched::write);
  watch(list, errorSet, &Watched::error);
  if (list.empty()) return sockets::fail(WSAEINVAL);

  std::vector<pollfd> fds(list.size());
  bool alreadyReady = false;
  for (size_t i = 0; i < list.size(); ++i) {
    list[i].record = sockets::findRecord(list[i].id);
    // One unknown id fails the whole call, with the last error set by findRecord and the caller's
    // sets untouched.
    if (!list[i].record) return SOCKET_ERROR;
    // Must come after findRecord, which takes the same non-recursive lock.
    std::lock_guard guard(sockets::tableLock());
    const auto& r = *list[i].record;
    // poll skips negative descriptors, so a failed connect cannot show up as readable or writable.
    fds[i].fd = r.connectFailed ? -1 : r.fd;
    if (r.connectFailed) alreadyReady = alreadyReady || list[i].error;
    if (list[i].read) fds[i].events |= POLLIN;
    if (list[i].write || list[i].error) fds[i].events |= POLLOUT;
  }

  int rc;
  do {
    // With a failure already to report the timeout becomes 0, yet the poll still runs to collect
    // what else is ready. A negative timeoutMs waits without limit.
    rc = ::poll(fds.data(), fds.size(), alreadyReady ? 0 : timeoutMs);
  } while (rc < 0 && errno == EINTR);
  if (rc < 0) return sockets::failFromErrno();

  int count = 0;
  std::vector<SOCKET> readReady, writeReady, errorReady;
  {
    std::lock_guard guard(sockets::tableLock());
    for (size_t i = 0; i < list.size(); ++i) {
      auto& w = list[i];
      auto& r = *w.record;
      const short revents = fds[i].fd < 0 ? 0 : fds[i].revents;
      // May turn a pending connect into a failed or connected one, so it has to precede the tests
      // of those flags.
      sockets::settleConnectLocked(r, revents);
      if (r.connectFailed) {
        if (w.error) errorReady.push_back(w.id);
        continue;
      }
      if (r.connectPending) continue;
      // Hang-up and error count as readable because a receive would then return at once.
      if (w.read && (revents & (POLLIN | POLLHUP | POLLERR))) readReady.push_back(w.id);
      if (w.write && (revents & POLLOUT)) writeReady.push_back(w.id);
    }
  }
  // The sum is over sets, so a socket ready for both reading and writing counts twice.
  if (readSet) readSet->keepOnly(readReady), count += static_cast<int>(readSet->size());
  if (writeSet) writeSet->keepOnly(writeReady), count += static_cast<int>(writeSet->size());
  if (errorSet) errorSet->keepOnly(errorReady), count += static_cast<int>(errorSet->size());
  setLastSocketError(0);
  return count;
}

}  // namespace plat
