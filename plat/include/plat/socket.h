#pragma once
// Sockets: BSD sockets behind the two styles the system's code uses.
//
// - Select style (the connection manager): non-blocking sockets polled with
//   selectSockets(); a failed connect shows in the error set, never as writable.
// - Asynchronous style (the game): asyncSelect() makes a socket non-blocking and
//   posts notices to a window: message `message`, wParam the socket, lParam
//   makeLong(event, error). FD_CONNECT comes once with its error; FD_WRITE after
//   the connect and again after a send that would block; FD_READ is re-armed by
//   each receive; FD_CLOSE comes once, only when no unread data is left, with
//   error 0 for an orderly close. A mask of 0 stops notices.
//
// Sockets are unique ids, never reused within the process, so a notice still
// queued for a closed socket can never be taken for a newer one.
// Errors are WinSock numbers (10035 would block ...), kept per thread and read
// with lastSocketError(). Sends never raise SIGPIPE.
// No lookup leaves the machine unless the resolver allows it: tests install a
// resolver hook.
//
// Thread-safe throughout; notices are posted from plat's socket thread and so
// appear in the owner's queue in the order the events happened.

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plat/types.h"

namespace plat {

using SOCKET = uintptr_t;
constexpr SOCKET INVALID_SOCKET = ~static_cast<SOCKET>(0);
constexpr int SOCKET_ERROR = -1;

// WinSock error numbers.
constexpr int WSAEINTR = 10004;
constexpr int WSAEBADF = 10009;
constexpr int WSAEACCES = 10013;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAEALREADY = 10037;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEDESTADDRREQ = 10039;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEPROTOTYPE = 10041;
constexpr int WSAENOPROTOOPT = 10042;
constexpr int WSAEPROTONOSUPPORT = 10043;
constexpr int WSAESOCKTNOSUPPORT = 10044;
constexpr int WSAEOPNOTSUPP = 10045;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAENETRESET = 10052;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAEISCONN = 10056;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAESHUTDOWN = 10058;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSASYSNOTREADY = 10091;
constexpr int WSAVERNOTSUPPORTED = 10092;
constexpr int WSANOTINITIALISED = 10093;
constexpr int WSAHOST_NOT_FOUND = 11001;
constexpr int WSATRY_AGAIN = 11002;
constexpr int WSANO_DATA = 11004;

// Notice events.
constexpr long FD_READ = 0x01;
constexpr long FD_WRITE = 0x02;
constexpr long FD_OOB = 0x04;
constexpr long FD_ACCEPT = 0x08;
constexpr long FD_CONNECT = 0x10;
constexpr long FD_CLOSE = 0x20;

// shutdownSocket directions.
constexpr int SD_RECEIVE = 0;
constexpr int SD_SEND = 1;
constexpr int SD_BOTH = 2;

// The no-delay option under its own name: its number differs between platforms.
constexpr int kTcpNoDelayOption = -1001;

// Most sockets one SocketSet holds (the connection manager's cap).
constexpr size_t kSocketSetLimit = 266;

// What socketStartup fills in.
struct WSADATA {
  WORD version = 0;
  WORD highVersion = 0;
  char description[257] = {};
  char systemStatus[129] = {};
  unsigned short maxSockets = 0;
  unsigned short maxUdpDatagram = 0;
};

// Counted start-up: 0, or WSAVERNOTSUPPORTED for a version below 1.1 (low byte
// major, high byte minor; anything from 1.1 on is served as 1.1 or 2.2).
int socketStartup(WORD version, WSADATA* data);
// Counted clean-up: 0, or SOCKET_ERROR (WSANOTINITIALISED) without a start-up.
int socketCleanup();
// How many start-ups are not yet cleaned up.
int socketStartupCount();

int lastSocketError();
void setLastSocketError(int error);
// The WinSock number for an errno value.
int socketErrorFromErrno(int err);

// Creates a socket (AF_INET, SOCK_STREAM or SOCK_DGRAM). INVALID_SOCKET on failure.
[[nodiscard]] SOCKET createSocket(int family, int type, int protocol);
// Closes; the id is gone at once and no notice for it is posted afterwards.
int closeSocket(SOCKET s);
[[nodiscard]] int bindSocket(SOCKET s, const sockaddr* address, int length);
[[nodiscard]] int listenOnSocket(SOCKET s, int backlog);
[[nodiscard]] SOCKET acceptConnection(SOCKET s, sockaddr* address, int* length);
// A non-blocking connect gives SOCKET_ERROR with WSAEWOULDBLOCK while it runs.
// A connect that fails at once is latched: select shows it in the error set and
// asyncSelect posts FD_CONNECT with its error.
int connectSocket(SOCKET s, const sockaddr* address, int length);
[[nodiscard]] int sendBytes(SOCKET s, const void* data, int length, int flags);
[[nodiscard]] int receiveBytes(SOCKET s, void* buffer, int length, int flags);
[[nodiscard]] int sendTo(SOCKET s, const void* data, int length, int flags, const sockaddr* to, int toLength);
[[nodiscard]] int receiveFrom(SOCKET s, void* buffer, int length, int flags, sockaddr* from, int* fromLength);
int shutdownSocket(SOCKET s, int how);
// SOL_SOCKET options as on Linux, plus IPPROTO_TCP with kTcpNoDelayOption.
// SO_ERROR reads the latched connect error first (reading clears it).
int setSocketOption(SOCKET s, int level, int option, const void* value, int length);
int getSocketOption(SOCKET s, int level, int option, void* value, int* length);
int setNonBlocking(SOCKET s, bool nonBlocking);
// Bytes that can be read without blocking (FIONREAD).
int bytesReadable(SOCKET s, unsigned long* count);
int peerAddress(SOCKET s, sockaddr* address, int* length);
int localAddress(SOCKET s, sockaddr* address, int* length);

// A set of sockets for selectSockets: at most kSocketSetLimit, add beyond is ignored.
class SocketSet {
 public:
  void clear() { sockets_.clear(); }
  bool add(SOCKET s);
  bool contains(SOCKET s) const;
  size_t size() const { return sockets_.size(); }
  const std::vector<SOCKET>& sockets() const { return sockets_; }
  void keepOnly(const std::vector<SOCKET>& ready);

 private:
  std::vector<SOCKET> sockets_;
};

// Keeps in each set only the sockets that are ready: readable (data, a pending
// accept, or the peer's close), writable (connected and room to send), or in
// error (a failed connect). Returns how many entries remain, 0 on time-out,
// SOCKET_ERROR on failure. timeoutMs < 0 waits without limit.
int selectSockets(SocketSet* readSet, SocketSet* writeSet, SocketSet* errorSet, int timeoutMs);

// Asks for notices of `events` to `window` as `message`; 0 or SOCKET_ERROR.
// Makes the socket non-blocking. events 0 stops notices.
[[nodiscard]] int asyncSelect(SOCKET s, HWND window, UINT message, long events);

// Host lookups. A resolver returns 0 and fills IPv4 addresses (network order),
// or a WinSock error such as WSAHOST_NOT_FOUND.
using Resolver = std::function<int(const std::string& name, std::vector<uint32_t>& addresses)>;
// Installs a resolver for every lookup of the process (empty: the default,
// which knows dotted addresses and localhost and asks the system for the rest).
// Returns the previous one.
Resolver setResolver(Resolver resolver);
// Blocking lookup through the resolver.
int resolveHost(const std::string& name, std::vector<uint32_t>& addresses);

using AsyncTask = uintptr_t;
// Starts a lookup on a worker; when it ends, a self-contained host entry (a
// struct hostent whose pointers point into `buffer`) is in `buffer` and
// `message` is posted to `window` with wParam the task and lParam
// makeLong(needed length, error). A buffer too small gives WSAENOBUFS.
// Returns 0 (with the last error set) when the lookup cannot start.
[[nodiscard]] AsyncTask asyncGetHostByName(HWND window, UINT message, const char* name, char* buffer, int bufferLength);
// Cancels: afterwards no notice for the task is posted and the buffer is not
// touched again. 0, or SOCKET_ERROR (WSAEINVAL) when the task is unknown or done.
int cancelAsyncRequest(AsyncTask task);

// Dotted IPv4 text to an address in network order; INADDR_NONE when it is not one.
uint32_t inetAddress(const char* text);

// This machine's IPv4 address as one number in network order: the override
// when set (also from ZEV_LOCAL_IPV4), else the first non-loopback interface
// address, else 127.0.0.1.
uint32_t localIPv4Address();
// Sets (or with 0 clears) the override, so several clients on one machine differ.
void setLocalIPv4Override(uint32_t address);

}  // namespace plat
