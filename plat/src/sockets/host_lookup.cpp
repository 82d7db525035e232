// Host lookups through the process's resolver, the asynchronous lookup with
// its cancel guarantee, and this machine's IPv4 address.

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <strings.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "plat/queue.h"
#include "plat/trace.h"
#include "plat/socket.h"

namespace plat {
namespace {

// The mutex is never deleted, so calls made while the process shuts down still find it alive.
std::mutex& resolverLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

Resolver& installedResolver() {
  static Resolver* resolver = new Resolver;
  return *resolver;
}

int systemResolve(const std::string& name, std::vector<uint32_t>& addresses) {
  if (name.empty() || name.size() > 255) return WSAHOST_NOT_FOUND;
  uint32_t dotted = inetAddress(name.c_str());
  if (dotted != INADDR_NONE) {
    addresses.push_back(dotted);
    return 0;
  }
  if (strcasecmp(name.c_str(), "localhost") == 0) {
    addresses.push_back(htonl(INADDR_LOOPBACK));
    return 0;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // Without a socket type, getaddrinfo may list the same address once for each type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* result = nullptr;
  const int rc = ::getaddrinfo(name.c_str(), nullptr, &hints, &result);
  if (rc != 0) return rc == EAI_AGAIN ? WSATRY_AGAIN : WSAHOST_NOT_FOUND;
  for (addrinfo* a = result; a; a = a->ai_next) {
    if (a->ai_family == AF_INET) addresses.push_back(reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
  }
  ::freeaddrinfo(result);
  return addresses.empty() ? WSANO_DATA : 0;
}

// Hands out a copy, so the lookup itself runs without the lock and a slow one does not hold up
// setResolver. An empty installed resolver stands for systemResolve.
Resolver currentResolver() {
  std::lock_guard guard(resolverLock());
  return installedResolver() ? installedResolver() : Resolver(systemResolve);
}

// Lays out a struct hostent with all its pointers inside `buffer`.
// Returns the length needed; writes only when it fits.
int packHostEntry(const std::string& name, const std::vector<uint32_t>& addresses, char* buffer, int length) {
  // Pointers come first, then 4-byte addresses, then the name, which keeps each part aligned
  // relative to the buffer. With 8-byte pointers, two addresses and the name "zev", the parts
  // start at 0, 32, 40, 64 and 72, and need is 76.
  const size_t pointer = sizeof(char*);
  size_t need = sizeof(hostent);
  const size_t aliasesAt = need;
  need += pointer;  // empty alias list
  const size_t listAt = need;
  need += pointer * (addresses.size() + 1);
  const size_t addressesAt = need;
  need += 4 * addresses.size();
  const size_t nameAt = need;
  need += name.size() + 1;
  if (need > static_cast<size_t>(length)) return static_cast<int>(need);

  std::memset(buffer, 0, need);
  auto* entry = reinterpret_cast<hostent*>(buffer);
  auto** aliases = reinterpret_cast<char**>(buffer + aliasesAt);
  auto** list = reinterpret_cast<char**>(buffer + listAt);
  std::memcpy(buffer + nameAt, name.c_str(), name.size() + 1);
  for (size_t i = 0; i < addresses.size(); ++i) {
    std::memcpy(buffer + addressesAt + 4 * i, &addresses[i], 4);
    list[i] = buffer + addressesAt + 4 * i;
  }
  list[addresses.size()] = nullptr;
  aliases[0] = nullptr;
  entry->h_name = buffer + nameAt;
  entry->h_aliases = aliases;
  entry->h_addrtype = AF_INET;
  entry->h_length = 4;
  entry->h_addr_list = list;
  return static_cast<int>(need);
}

struct Lookup {
  HWND window;
  UINT message;
  // Belongs to the caller and must stay valid until the notice arrives or the lookup is cancelled.
  char* buffer;
  int length;
};

struct Lookups {
  std::mutex lock;
  // An entry here is the right to write the buffer and post the notice; whoever erases it first,
  // runLookup or cancelAsyncRequest, decides the outcome.
  std::map<AsyncTask, Lookup> running;
  AsyncTask next = 1;
};

Lookups& lookups() {
  // Never freed, because detached lookup threads may still use it while the process exits.
  static Lookups* l = new Lookups;
  return *l;
}

void runLookup(AsyncTask task, std::string name, Resolver resolver) {
  std::vector<uint32_t> addresses;
  const int error = resolver(name, addresses);
  Lookups& all = lookups();
  // The caller's buffer is written and the notice posted under the lock that
  // cancel takes, so a cancelled lookup touches neither.
  std::lock_guard guard(all.lock);
  auto it = all.running.find(task);
  if (it == all.running.end()) return;
  const Lookup lookup = it->second;
  all.running.erase(it);
  int result = error;
  int needed = 0;
  if (error == 0) {
    needed = packHostEntry(name, addresses, lookup.buffer, lookup.length);
    if (needed > lookup.length) result = WSAENOBUFS;
  }
  // The first word carries the needed size only when the buffer was too small, 76 in the example
  // above; the second carries the result, 0 on success.
  if (!postMessage(lookup.window, lookup.message, task,
                   static_cast<LPARAM>(makeLong(static_cast<WORD>(result == WSAENOBUFS ? needed : 0), static_cast<WORD>(result)))))
    debugTracef("plat: host lookup notice lost (window gone or queue full)");
}

// Zero means that no override is set.
std::atomic<uint32_t> localOverride{0};
std::once_flag overrideFromEnvironment;

}  // namespace

// The previous resolver may be empty; passing it back restores the system lookup.
Resolver setResolver(Resolver resolver) {
  std::lock_guard guard(resolverLock());
  Resolver previous = std::move(installedResolver());
  installedResolver() = std::move(resolver);
  return previous;
}

int resolveHost(const std::string& name, std::vector<uint32_t>& addresses) {
  addresses.clear();
  const int rc = currentResolver()(name, addresses);
  setLastSocketError(rc);
  return rc;
}

AsyncTask asyncGetHostByName(HWND window, UINT message, const char* name, char* buffer, int bufferLength) {
  if (!name || !buffer || bufferLength <= 0) {
    setLastSocketError(WSAEFAULT);
    return 0;
  }
  Lookups& all = lookups();
  AsyncTask task;
  {
    std::lock_guard guard(all.lock);
    // Numbers start at 1, which leaves 0 to report failure.
    task = all.next++;
    // The entry must exist before the thread starts, or a fast lookup would take itself for
    // cancelled. The notice may even be posted before this function returns.
    all.running.emplace(task, Lookup{window, message, buffer, bufferLength});
  }
  try {
    std::thread(runLookup, task, std::string(name), currentResolver()).detach();
  } catch (...) {
    std::lock_guard guard(all.lock);
    // No thread will consume the entry, so it is removed here.
    all.running.erase(task);
    setLastSocketError(WSAENOBUFS);
    return 0;
  }
  setLastSocketError(0);
  return task;
}

int cancelAsyncRequest(AsyncTask task) {
  Lookups& all = lookups();
  std::lock_guard guard(all.lock);
  // Fails for a task that has already posted its notice. On success the thread may still be
  // resolving, but it will find no entry and leave the buffer alone.
  if (all.running.erase(task) == 0) {
    setLastSocketError(WSAEINVAL);
    return SOCKET_ERROR;
  }
  setLastSocketError(0);
  return 0;
}

uint32_t inetAddress(const char* text) {
  if (!text) return INADDR_NONE;
  in_addr address{};
  // inet_pton takes only the full four-part form, so "10.1" gives INADDR_NONE.
  if (::inet_pton(AF_INET, text, &address) != 1) return INADDR_NONE;
  return address.s_addr;
}

void setLocalIPv4Override(uint32_t address) {
  // Uses up the once flag, so a later localIPv4Address cannot replace this address with the one
  // from the environment.
  std::call_once(overrideFromEnvironment, [] {});
  localOverride.store(address);
}

uint32_t localIPv4Address() {
  std::call_once(overrideFromEnvironment, [] {
    if (const char* text = std::getenv("ZEV_LOCAL_IPV4")) {
      uint32_t address = inetAddress(text);
      if (address != INADDR_NONE) localOverride.store(address);
    }
  });
  if (uint32_t address = localOverride.load()) return address;
  uint32_t found = htonl(INADDR_LOOPBACK);
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) == 0) {
    for (ifaddrs* a = list; a; a = a->ifa_next) {
      // ifa_addr can be null for an interface without an address.
      if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
      if ((a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP)) continue;
      found = reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr;
      break;
    }
    ::freeifaddrs(list);
  }
  return found;
}

}  // namespace plat
