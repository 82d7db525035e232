// The shell build of the connection manager: a mode-3 GET into a file,
// against python3's http.server on loopback.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <chrono>
#include <thread>

#include "TConnectionMgr.h"
#include "TestbedProcess.h"
#include "plat/thread.h"

extern char** environ;

namespace {

class FileFetcher : public connmgr::TConnectionMgr {
 public:
  FileFetcher() : TConnectionMgr(2, 0) {}
  void OnClose(connmgr::TConnection* c) override {
    closed = true;
    status = GetFileStatus(c);
    contentLength = GetFileContentLength(c);
    received = GetFileBytesReceived(c);
    complete = GetFileComplete(c);
  }
  bool closed = false, complete = false;
  int status = 0, contentLength = 0, received = 0;
};

class HttpServer {
 public:
  HttpServer(const std::filesystem::path& root, uint16_t port) {
    const std::string portText = std::to_string(port), rootText = root.string();
    std::vector<std::string> args = {"/usr/bin/python3", "-m", "http.server", portText, "--bind", "127.0.0.1",
                                     "--directory", rootText};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = 0;
  }
  ~HttpServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }

 private:
  pid_t pid_ = 0;
};

// A loopback listener that takes one connection and collects what it sends.
class RequestCatcher {
 public:
  RequestCatcher() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener_, 1);
    socklen_t n = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &n);
    port = ntohs(a.sin_port);
  }
  ~RequestCatcher() {
    if (peer >= 0) ::close(peer);
    ::close(listener_);
  }
  // Pumps the fetcher until `size` bytes arrived (or a bound ran out).
  std::string Collect(FileFetcher& fetcher, size_t size) {
    std::string request;
    for (int i = 0; i < 2000 && request.size() < size; ++i) {
      fetcher.Pump();
      pollfd p{peer < 0 ? listener_ : peer, POLLIN, 0};
      if (::poll(&p, 1, 1) <= 0) continue;
      if (peer < 0) {
        peer = ::accept(listener_, nullptr, nullptr);
        continue;
      }
      char b[512];
      const ssize_t got = ::recv(peer, b, sizeof b, 0);
      if (got > 0) request.append(b, size_t(got));
    }
    return request;
  }
  // Sends the reply, closes, and pumps the fetcher until it saw the close (or a bound ran out).
  void ReplyAndClose(FileFetcher& fetcher, const std::string& reply) {
    ::send(peer, reply.data(), reply.size(), 0);
    ::close(peer);
    peer = -1;
    for (int i = 0; i < 2000 && !fetcher.closed; ++i) {
      fetcher.Pump();
      plat::sleepMilliseconds(1);
    }
  }
  uint16_t port = 0;
  int peer = -1;

 private:
  int listener_ = -1;
};

TEST(ShellBuildGetFile, SendsTheRequestLineAndReadsAnHttp11Reply) {
  const auto folder = authnettest::privateFolder("auth_net_shell");
  RequestCatcher catcher;
  FileFetcher fetcher;
  ASSERT_EQ(fetcher.Init(), connmgr::E_SUCCESS);
  const std::string local = (folder / "eleven.bin").string();
  ASSERT_NE(fetcher.GetFile("127.0.0.1", catcher.port, 1, "/a.txt", local.c_str()), nullptr);
  EXPECT_EQ(catcher.Collect(fetcher, 22), std::string("GET /a.txt HTTP/1.0\n\n\0", 22));
  const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nabcde";
  catcher.ReplyAndClose(fetcher, reply);
  EXPECT_EQ(fetcher.status, 200);
  EXPECT_EQ(fetcher.contentLength, 5);
  EXPECT_EQ(fetcher.received, 5);
  EXPECT_EQ(std::filesystem::file_size(local), 5u);
}

TEST(ShellBuildGetFile, PathsLongerThan240CharactersAreRefusedWhenRequested) {
  const auto folder = authnettest::privateFolder("auth_net_shell");
  RequestCatcher catcher;
  FileFetcher fetcher;
  ASSERT_EQ(fetcher.Init(), connmgr::E_SUCCESS);
  const std::string local = (folder / "long.bin").string();
  std::filesystem::remove(local);
  const std::string tooLong = "/" + std::string(240, 'a');
  EXPECT_EQ(fetcher.GetFile("127.0.0.1", catcher.port, 1, tooLong.c_str(), local.c_str()), nullptr);
  EXPECT_EQ(fetcher.LastResult(), connmgr::E_BADVAL);
  EXPECT_EQ(fetcher.PendingConnects(), 0u);
  EXPECT_FALSE(std::filesystem::exists(local));
  // 240 characters still go out whole.
  const std::string longest = "/" + std::string(239, 'b');
  ASSERT_NE(fetcher.GetFile("127.0.0.1", catcher.port, 1, longest.c_str(), local.c_str()), nullptr);
  const std::string line = "GET " + longest + " HTTP/1.0\n\n";
  EXPECT_EQ(catcher.Collect(fetcher, line.size() + 1), line + std::string(1, '\0'));
}

TEST(ShellBuildGetFile, FetchesA200AndReportsA404) {
  const auto folder = authnettest::privateFolder("auth_net_shell");
  std::filesystem::create_directories(folder / "www");
  std::ofstream(folder / "www" / "a.txt") << "hello";
  const uint16_t port = zevtest::FreeLoopbackPort();
  HttpServer server(folder / "www", port);
  struct Case {
    const char* path;
    int status;
    int length;
  } cases[] = {{"/a.txt", 200, 5}, {"/missing.txt", 404, 0}};
  for (const Case& c : cases) {
    FileFetcher fetcher;
    ASSERT_EQ(fetcher.Init(), connmgr::E_SUCCESS);
    const std::string local = (folder / "out.bin").string();
    // The server needs a moment to listen: retry the fetch a few times.
    for (int attempt = 0; attempt < 100; ++attempt) {
      fetcher.closed = false;
      ASSERT_NE(fetcher.GetFile("127.0.0.1", port, 1, c.path, local.c_str()), nullptr);
      for (int i = 0; i < 3000 && !fetcher.closed; ++i) {
        fetcher.Pump();
        plat::sleepMilliseconds(1);
      }
      if (fetcher.status != 0) break;
      plat::sleepMilliseconds(50);
    }
    EXPECT_EQ(fetcher.status, c.status) << c.path;
    EXPECT_EQ(fetcher.contentLength, c.length) << c.path;
    EXPECT_EQ(fetcher.received, c.length) << c.path;
    EXPECT_EQ(std::filesystem::file_size(local), uintmax_t(c.length)) << c.path;
  }
}

// Replies a hostile server may send: a transfer is complete only when its
// body is as long as a Content-Length the transfer can hold (or, without one,
// when the server closes), and bytes past the length are not written.
TEST(ShellBuildGetFile, OnlyABodyAsLongAsItsReadableLengthIsComplete) {
  const auto folder = authnettest::privateFolder("auth_net_shell");
  const std::string twenty = "twenty bytes of data";
  struct Case {
    const char* lengthLine;  // the header line, or "" for none
    std::string body;
    bool complete;
    size_t written;
  } cases[] = {
      {"Content-Length: 1000\r\n", twenty, false, 20},
      {"Content-Length: 2147483647\r\n", twenty, false, 20},
      {"Content-Length: 2147483648\r\n", twenty, false, 0},  // too large to hold: a bad reply
      {"Content-Length: 4294967316\r\n", twenty, false, 0},  // would wrap to 20 in 32 bits
      {"Content-Length: 20abc\r\n", twenty, false, 0},
      {"Content-Length: -20\r\n", twenty, false, 0},
      {"Content-Length: 20\r\nContent-Length: 40\r\n", twenty, false, 0},
      {"content-length:20\r\n", twenty, true, 20},
      {"Content-Length: 20\r\n", twenty + "and twenty more ....", true, 20},
      {"", twenty, true, 20},
  };
  for (const Case& c : cases) {
    RequestCatcher catcher;
    FileFetcher fetcher;
    ASSERT_EQ(fetcher.Init(), connmgr::E_SUCCESS);
    const std::string local = (folder / "reply.bin").string();
    ASSERT_NE(fetcher.GetFile("127.0.0.1", catcher.port, 1, "/a.txt", local.c_str()), nullptr);
    catcher.Collect(fetcher, 22);
    const std::string reply = "HTTP/1.0 200 OK\r\n" + std::string(c.lengthLine) + "\r\n" + c.body;
    catcher.ReplyAndClose(fetcher, reply);
    EXPECT_TRUE(fetcher.closed) << c.lengthLine;
    EXPECT_EQ(fetcher.complete, c.complete) << c.lengthLine;
    EXPECT_EQ(std::filesystem::file_size(local), c.written) << c.lengthLine;
  }
}

TEST(ShellBuildGetFile, AServerThatFallsSilentIsClosedAsUnfinished) {
  const auto folder = authnettest::privateFolder("auth_net_shell");
  RequestCatcher catcher;
  FileFetcher fetcher;
  ASSERT_EQ(fetcher.Init(), connmgr::E_SUCCESS);
  fetcher.receiveTimeout = 300;
  const std::string local = (folder / "silent.bin").string();
  ASSERT_NE(fetcher.GetFile("127.0.0.1", catcher.port, 1, "/a.txt", local.c_str()), nullptr);
  catcher.Collect(fetcher, 22);
  const std::string reply = "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nabc";
  ::send(catcher.peer, reply.data(), reply.size(), 0);
  // The connection stays open and silent.
  const auto start = std::chrono::steady_clock::now();
  while (!fetcher.closed && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
    fetcher.Pump();
    fetcher.WaitForActivity(20);
  }
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_TRUE(fetcher.closed);
  EXPECT_FALSE(fetcher.complete);
  EXPECT_EQ(fetcher.received, 3);
  EXPECT_GE(waited.count(), 300);
  EXPECT_LT(waited.count(), 5000);
}

// The file descriptors the process holds.
size_t OpenFiles() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// A shell that quits while a transfer's connect has just been refused (the
// manager reports it at its next pass, which never comes) leaves no file
// open behind it, nor the request that held it.
TEST(ShellBuildGetFile, AManagerEndingBeforeItReportsARefusedConnectGivesBackItsFile) {
  const auto folder = authnettest::privateFolder("auth_net_shell");
  const std::string local = (folder / "refused.bin").string();
  uint16_t port = 0;
  {
    RequestCatcher nobody;  // a port that refuses once it is closed
    port = nobody.port;
  }
  const size_t before = OpenFiles();
  {
    FileFetcher fetcher;
    ASSERT_EQ(fetcher.Init(), connmgr::E_SUCCESS);
    connmgr::TConnection* conn = fetcher.GetFile("127.0.0.1", port, 1, "/a.txt", local.c_str());
    ASSERT_NE(conn, nullptr);
    for (int pass = 0; pass < 200 && conn->state != connmgr::CS_CONNECT_FAILED; ++pass) {
      fetcher.Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(conn->state, connmgr::CS_CONNECT_FAILED);
    EXPECT_FALSE(fetcher.closed);
  }
  EXPECT_EQ(OpenFiles(), before) << "the transfer's file is still open";
}

}  // namespace
