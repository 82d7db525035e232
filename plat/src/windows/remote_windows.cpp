// Finding and reaching the top-level windows of the user's other programs on
// the same screen, through a local socket per process (see remote_windows.h).

#include "windows/remote_windows.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "common/ascii_case.h"
#include "files/private_folder.h"
#include "plat/display.h"
#include "plat/instance_lock.h"
#include "plat/queue.h"
#include "plat/trace.h"
#include "plat/window.h"
#include "windows/window_system.h"

namespace plat::detail {
namespace {

constexpr int kAnswerMs = 500;        // a peer answering find, show and front requests
// Applied at both ends: remoteSend cuts what it asks for, and answer cuts again whatever the
// request says.
constexpr DWORD kLongestSendMs = 5000;
// Covers the longest messages made here: a find request takes at most 1 + 2 * (2 + 255) = 515
// bytes and its W reply 8 more for the handle.
constexpr size_t kMaxRequest = 1024;
constexpr size_t kMaxName = 255;

// The first byte of a request. After find come two texts; after the others comes the 8-byte window
// handle, then the operation's own fields.
enum class Op : uint8_t { find = 'F', alive = 'V', show = 'H', front = 'A', post = 'P', send = 'S' };

// ---- the wire: little-endian numbers and length-prefixed texts ----------------

void put(std::string& out, uint64_t value, int bytes) {
  // Lowest byte first: put(out, 0x1234, 2) appends 0x34, then 0x12.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}
// Cuts at kMaxName bytes, because Reader::text refuses a longer text and the whole message with
// it.
void putText(std::string& out, const std::string& text) {
  const std::string cut = text.substr(0, kMaxName);
  put(out, cut.size(), 2);
  out += cut;
}

// Reads fields in the order they were put. A failed read clears ok, which is never set again, so a
// caller may read several fields and test once at the end. Only a reference is held: the string
// must outlive the reader.
struct Reader {
  const std::string& in;
  size_t at = 0;
  bool ok = true;
  uint64_t number(int bytes) {
    if (at + bytes > in.size()) {
      ok = false;
      return 0;
    }
    uint64_t value = 0;
    // Going through uint8_t keeps a byte of 0x80 or more from being sign-extended over the higher
    // bytes.
    for (int i = 0; i < bytes; ++i) value |= static_cast<uint64_t>(static_cast<uint8_t>(in[at + i])) << (8 * i);
    at += bytes;
    return value;
  }
  std::string text() {
    const size_t length = number(2);
    if (!ok || length > kMaxName || at + length > in.size()) {
      ok = false;
      return {};
    }
    std::string out = in.substr(at, length);
    at += length;
    return out;
  }
};

// ---- where the sockets are ---------------------------------------------------------

std::string screenKey() {
  // The screen the windows are on: the X display, or a named headless screen.
  std::string name;
  if (std::string(activeDisplayBackend().name()) == "headless") {
    const char* shared = std::getenv("ZEV_HEADLESS_SCREEN");
    // An unnamed headless screen is shared with nobody: the empty key makes folder() empty, so
    // nothing is published or found.
    if (!shared || !*shared) return {};
    name = std::string("headless-") + shared;
  } else {
    const char* display = std::getenv("DISPLAY");
    name = std::string("x") + (display ? display : "");
  }
  // The key becomes part of a folder name, so separators and other odd characters are replaced:
  // DISPLAY ":0" gives "x:0" and then "x_0".
  for (char& c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')) c = '_';
  return name.substr(0, 40);
}

std::string folder() {
  const std::string key = screenKey();
  const std::string base = instanceLockFolder();
  if (key.empty() || base.empty()) return {};
  const std::string path = base + "/windows-" + key;
  if (ensurePrivateFolder(path) != 0) return {};
  return path;
}

bool addressOf(const std::string& path, sockaddr_un* address) {
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  // The path must be shorter than the array: the memset above then leaves the terminating zero in
  // place.
  if (path.size() >= sizeof address->sun_path) return false;
  std::memcpy(address->sun_path, path.c_str(), path.size());
  return true;
}

// Only a process of this user may talk to us.
bool sameUser(int fd) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && credentials.uid == geteuid();
}

// A hang-up also counts as ready; the recv that follows then yields no data, which both callers
// treat as no message.
bool waitReadable(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    const int ready = poll(&p, 1, timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    return ready == 1;
  }
}

// One request, one answer, on a connection of its own.
bool ask(pid_t pid, const std::string& request, std::string* answer, int timeoutMs) {
  const std::string dir = folder();
  sockaddr_un address;
  if (dir.empty() || !addressOf(dir + "/" + std::to_string(pid), &address)) return false;
  const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // The peer's user is checked before anything is sent. SOCK_SEQPACKET keeps message boundaries,
  // so one send and one recv carry a whole request or reply; MSG_NOSIGNAL turns a vanished peer
  // into an error instead of SIGPIPE.
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && sameUser(fd) &&
            send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size()) &&
            waitReadable(fd, timeoutMs);
  if (ok) {
    char buffer[kMaxRequest];
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    ok = n > 0;
    if (ok) answer->assign(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return ok;
}

// ---- proxies ---------------------------------------------------------------------------

struct Remote {
  pid_t pid = 0;
  uint64_t handle = 0;  // the window's handle in its process
  std::string className;
  std::string title;
  bool foreign = false;  // not a window a peer published (see foreignWindow)
};

// Maps the handles given out for other processes' windows to what is known of them. Entries are
// not erased, so a handle once given out keeps its meaning.
struct Proxies {
  std::mutex lock;
  std::map<uintptr_t, Remote> byProxy;
  uintptr_t next = 0x7F000001;  // odd: local handles are even
};

Proxies& proxies() {
  // Never destroyed, so the table stays usable while static objects are torn down at exit.
  static Proxies* state = new Proxies();
  return *state;
}

// The same window always gets the same handle, so callers can compare handles. Finding it again
// only refreshes the stored title.
HWND proxyFor(const Remote& remote) {
  auto& all = proxies();
  std::lock_guard guard(all.lock);
  for (auto& [value, known] : all.byProxy)
    if (known.pid == remote.pid && known.handle == remote.handle && known.foreign == remote.foreign) {
      known.title = remote.title;
      return reinterpret_cast<HWND>(value);
    }
  const uintptr_t value = all.next;
  // Steps of two keep the values odd: 0x7F000001, 0x7F000003 and so on.
  all.next += 2;
  all.byProxy[value] = remote;
  return reinterpret_cast<HWND>(value);
}

// Copies the entry out, so the table's lock is not held while a peer is being asked.
bool remoteOf(HWND hwnd, Remote* out) {
  auto& all = proxies();
  std::lock_guard guard(all.lock);
  auto it = all.byProxy.find(reinterpret_cast<uintptr_t>(hwnd));
  if (it == all.byProxy.end()) return false;
  *out = it->second;
  return true;
}

// A window a peer published, which can be asked to do things.
bool peerOf(HWND hwnd, Remote* out) { return remoteOf(hwnd, out) && !out->foreign; }

std::string handleRequest(Op op, const Remote& remote) {
  std::string request(1, static_cast<char>(op));
  put(request, remote.handle, 8);
  return request;
}

// ---- the answering side ------------------------------------------------------------------

// Messages another process may send: their parameters are numbers, never
// addresses that would mean nothing (or something else) here.
bool allowedFromOutside(UINT message, WPARAM wParam) {
  // From WM_USER up to 0xBFFF lie the messages that classes and programs define for themselves;
  // registered messages, from 0xC000 on, are refused.
  if (message >= WM_USER && message < 0xC000) return true;
  switch (message) {
    case WM_NULL:
    case WM_CLOSE:
    case WM_COMMAND:
      return true;
    case WM_SYSCOMMAND: {
      // The low four bits of a WM_SYSCOMMAND parameter are used by the system: 0xF063 must still
      // be recognised as SC_CLOSE, 0xF060.
      const WPARAM command = wParam & 0xFFF0;
      return command == SC_CLOSE || command == SC_MINIMIZE || command == SC_RESTORE;
    }
    default:
      return false;
  }
}

// Handles from outside may be stale or made up, so they are checked here; a window with a parent
// is refused as well.
HWND localWindow(uint64_t handle) {
  HWND hwnd = handleFromValue(static_cast<uintptr_t>(handle));
  if (!isWindow(hwnd) || getParent(hwnd)) return nullptr;
  return hwnd;
}

// Carries out one request and builds its reply: N for refused or failed, Y for done or handed to
// the owner, W with a found window, R with a message's result. It runs on the serving thread, not
// on the window's owner.
std::string answer(const std::string& request) {
  Reader in{request};
  const auto op = static_cast<Op>(in.number(1));
  if (!in.ok) return "N";
  if (op == Op::find) {
    const std::string className = in.text(), title = in.text();
    if (!in.ok) return "N";
    HWND found = nullptr;
    // An empty class or title matches any window. Classes compare without regard to case, titles
    // exactly, and returning false stops at the first match.
    enumWindows([&](HWND hwnd) {
      if ((className.empty() || equalsIgnoringCase(getClassName(hwnd), className)) &&
          (title.empty() || storedTitle(hwnd) == title)) {
        found = hwnd;
        return false;
      }
      return true;
    });
    if (!found) return "N";
    std::string out = "W";
    put(out, valueFromHandle(found), 8);
    putText(out, getClassName(found));
    putText(out, storedTitle(found));
    return out;
  }
  HWND hwnd = localWindow(in.number(8));
  if (!in.ok || !hwnd) return "N";
  const ThreadId owner = getWindowThreadId(hwnd);
  switch (op) {
    case Op::alive:
      return "Y";
    case Op::show: {
      const int command = static_cast<int>(in.number(1));
      if (!in.ok) return "N";
      // The owner does it, on its own thread, without this thread waiting for it.
      postTaskToThread(owner, [hwnd, command] { showWindow(hwnd, command); });
      return "Y";
    }
    case Op::front:
      // Y only says that the task was queued. A minimised or hidden window is brought back before
      // it is made the foreground one.
      postTaskToThread(owner, [hwnd] {
        if (isIconic(hwnd)) showWindow(hwnd, SW_RESTORE);
        else if (!isWindowVisible(hwnd)) showWindow(hwnd, SW_SHOW);
        setForegroundWindow(hwnd);
      });
      return "Y";
    case Op::post:
    case Op::send: {
      const auto message = static_cast<UINT>(in.number(4));
      const auto wParam = static_cast<WPARAM>(in.number(8));
      const auto lParam = static_cast<LPARAM>(in.number(8));
      const auto timeoutMs = static_cast<DWORD>(in.number(4));
      if (!in.ok || !allowedFromOutside(message, wParam)) return "N";
      if (op == Op::post) return postMessage(hwnd, message, wParam, lParam) ? "Y" : "N";
      LRESULT result = 0;
      // serve handles one connection at a time, so other peers wait while this message is
      // processed; the limit bounds that wait.
      if (!sendMessageTimeout(hwnd, message, wParam, lParam, SMTO_ABORTIFHUNG, std::min(timeoutMs, kLongestSendMs), &result))
        return "N";
      std::string out = "R";
      put(out, static_cast<uint64_t>(result), 8);
      return out;
    }
    default:
      return "N";
  }
}

// Takes one request per connection. A client that stays silent for kAnswerMs is dropped so that it
// cannot hold up the rest, and an accept error other than the two retried ends the service.
void serve(int listener) {
  for (;;) {
    const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    if (sameUser(fd) && waitReadable(fd, kAnswerMs)) {
      char buffer[kMaxRequest];
      const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n > 0) {
        const std::string reply = answer(std::string(buffer, static_cast<size_t>(n)));
        (void)send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
      }
    }
    close(fd);
  }
}

std::string ownSocketPath;

void removeOwnSocket() {
  if (!ownSocketPath.empty()) unlink(ownSocketPath.c_str());
}

// Signal 0 only tests for existence; EPERM means the process exists but may not be signalled.
bool processAlive(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

// Runs once per process, and a failure is not retried: the program then works on but cannot be
// found by others.
void publishWindows() {
  static std::once_flag once;
  std::call_once(once, [] {
    const std::string dir = folder();
    if (dir.empty()) return;
    const std::string path = dir + "/" + std::to_string(getpid());
    sockaddr_un address;
    if (!addressOf(path, &address)) return;
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    // bind fails if the path already exists.
    unlink(path.c_str());  // a socket left by an ended process with our number
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0) {
      debugTracef("plat: windows cannot be found from other programs: %d", errno);
      close(fd);
      return;
    }
    // Set only after bind and listen succeed, and before the exit handler that reads it is
    // registered.
    ownSocketPath = path;
    std::atexit(removeOwnSocket);
    std::thread(serve, fd).detach();
  });
}

// Asks the peers one after another, in directory order, and returns the first match. An
// unresponsive peer can cost kAnswerMs before the next is tried.
HWND findRemoteWindow(const std::string& className, const std::string& title) {
  const std::string dir = folder();
  if (dir.empty()) return nullptr;
  DIR* listing = opendir(dir.c_str());
  if (!listing) return nullptr;
  std::vector<pid_t> peers;
  while (dirent* entry = readdir(listing)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    // The name must be a number to its end, which drops "." and ".."; this process skips itself.
    if (end && *end == '\0' && pid > 0 && pid != getpid()) peers.push_back(static_cast<pid_t>(pid));
  }
  closedir(listing);
  std::string request(1, static_cast<char>(Op::find));
  putText(request, className);
  putText(request, title);
  for (pid_t pid : peers) {
    std::string reply;
    if (!ask(pid, request, &reply, kAnswerMs)) {
      // The socket of a process that ended is cleared away.
      if (!processAlive(pid)) unlink((dir + "/" + std::to_string(pid)).c_str());
      continue;
    }
    Reader in{reply};
    if (in.number(1) != 'W') continue;
    Remote remote;
    remote.pid = pid;
    remote.handle = in.number(8);
    remote.className = in.text();
    remote.title = in.text();
    if (in.ok) return proxyFor(remote);
  }
  return nullptr;
}

// Gives a handle to a window known only by its process and screen id. As peerOf refuses it,
// showing, fronting, posting and sending all return false for it.
HWND foreignWindow(DWORD process, uint64_t screenId) {
  Remote remote;
  remote.pid = static_cast<pid_t>(process);
  remote.handle = screenId;
  remote.foreign = true;
  return proxyFor(remote);
}

// Judges by the value alone, without looking in the table.
bool isRemoteHandle(HWND hwnd) {
  const auto value = reinterpret_cast<uintptr_t>(hwnd);
  return (value & 1) && value >= 0x7F000001;
}

bool remoteIsWindow(HWND hwnd) {
  Remote remote;
  std::string reply;
  if (!remoteOf(hwnd, &remote)) return false;
  // No peer can be asked about this window, so it counts as existing while its process does.
  if (remote.foreign) return remote.pid > 0 && processAlive(remote.pid);
  return processAlive(remote.pid) &&
         ask(remote.pid, handleRequest(Op::alive, remote), &reply, kAnswerMs) && reply == "Y";
}

DWORD remoteProcessId(HWND hwnd) {
  Remote remote;
  return remoteOf(hwnd, &remote) ? static_cast<DWORD>(remote.pid) : 0;
}

std::string remoteClassName(HWND hwnd) {
  Remote remote;
  return remoteOf(hwnd, &remote) ? remote.className : std::string();
}

// The title as of the last find; the peer is not asked again.
std::string remoteTitle(HWND hwnd) {
  Remote remote;
  return remoteOf(hwnd, &remote) ? remote.title : std::string();
}

bool remoteShow(HWND hwnd, int command) {
  Remote remote;
  if (!peerOf(hwnd, &remote)) return false;
  std::string request = handleRequest(Op::show, remote), reply;
  put(request, static_cast<uint64_t>(command), 1);
  return ask(remote.pid, request, &reply, kAnswerMs) && reply == "Y";
}

bool remoteBringToFront(HWND hwnd) {
  Remote remote;
  std::string reply;
  return peerOf(hwnd, &remote) && ask(remote.pid, handleRequest(Op::front, remote), &reply, kAnswerMs) && reply == "Y";
}

namespace {

// The field order must match what answer reads: 1 + 8 + 4 + 8 + 8 + 4 = 33 bytes.
std::string messageRequest(Op op, const Remote& remote, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeoutMs) {
  std::string request = handleRequest(op, remote);
  put(request, message, 4);
  put(request, wParam, 8);
  put(request, static_cast<uint64_t>(lParam), 8);
  put(request, timeoutMs, 4);
  return request;
}

}  // namespace

// The timeout of 0 is unused for a post but must be present, since answer reads the same fields
// for post and send.
bool remotePost(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Remote remote;
  std::string reply;
  return peerOf(hwnd, &remote) &&
         ask(remote.pid, messageRequest(Op::post, remote, message, wParam, lParam, 0), &reply, kAnswerMs) && reply == "Y";
}

bool remoteSend(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeoutMs, LRESULT* result) {
  Remote remote;
  if (!peerOf(hwnd, &remote)) return false;
  const DWORD limit = std::min(timeoutMs, kLongestSendMs);
  std::string reply;
  // Waits longer than the peer may take, so that its refusal after a timeout still arrives: a
  // request for 60000 ms is cut to 5000 and waited on for 5500.
  if (!ask(remote.pid, messageRequest(Op::send, remote, message, wParam, lParam, limit), &reply,
           static_cast<int>(limit) + kAnswerMs))
    return false;
  Reader in{reply};
  // A refusal or a short reply leaves *result untouched.
  if (in.number(1) != 'R') return false;
  const auto value = static_cast<LRESULT>(in.number(8));
  if (!in.ok) return false;
  if (result) *result = value;
  return true;
}

}  // namespace plat::detail
