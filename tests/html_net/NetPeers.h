#pragma once
// Real peers on loopback for the web fetcher's tests: nginx with a
// configuration of its own, python3's http.server and the scripted fault
// server beside this file. Each is started by the test and stopped by its pid.

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "LoopbackPorts.h"

extern char** environ;

namespace html_net {

namespace fs = std::filesystem;

// A folder of this test process and case (ctest runs cases in parallel).
inline std::string CaseFolder() {
  const char* binary = std::getenv("ZEV_BINARY_DIR");
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  fs::path folder = fs::path(binary ? binary : "/tmp") / "test-output" / "html_net" / std::to_string(::getpid()) / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder.string();
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The whole reply to a plain HTTP/1.0 GET of path on a loopback port ("" when
// nothing answers).
inline std::string LoopbackGet(int port, const std::string& path) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string reply;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
      char buffer[4096];
      for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, static_cast<size_t>(n));
    }
  }
  ::close(fd);
  return reply;
}

// Polls `done` every 10 ms for up to `seconds`.
template <typename F>
bool Eventually(F done, double seconds = 20) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// A peer process, its standard output in a file; stopped by its pid.
class PeerProcess {
 public:
  PeerProcess(const std::vector<std::string>& argv, const std::string& outputFile) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (outputFile + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~PeerProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;
  bool Running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }

 private:
  pid_t pid_ = -1;
};

// The scripted fault server in one of its modes (see fault_server.py).
class FaultServer {
 public:
  FaultServer(const std::string& mode, const std::string& folder)
      : folder_(folder),
        process_({"/usr/bin/python3", std::string(ZEV_HTML_NET_DIR) + "/fault_server.py", mode, folder},
                 folder + "/port") {
    Eventually([&] { return ReadFile(folder_ + "/port").find('\n') != std::string::npos; }, 20);
    std::string text = ReadFile(folder_ + "/port");
    if (text.rfind("PORT ", 0) == 0) port_ = std::stoi(text.substr(5));
  }
  int Port() const { return port_; }
  std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }
  // Lines of its log that begin with `prefix`.
  int Count(const std::string& prefix) const {
    std::istringstream log(ReadFile(folder_ + "/log"));
    int n = 0;
    for (std::string line; std::getline(log, line);)
      if (line.rfind(prefix, 0) == 0) ++n;
    return n;
  }
  void Open(const std::string& name) const { WriteFile(folder_ + "/" + name, "x"); }

 private:
  std::string folder_;
  PeerProcess process_;
  int port_ = 0;
};

// nginx serving `root` on a loopback port, configured in a folder of its own.
class Nginx {
 public:
  Nginx(const std::string& folder, const std::string& root) : port_(zevtest::FreeLoopbackPort()) {
    fs::create_directories(folder + "/tmp");
    std::string conf = folder + "/nginx.conf";
    WriteFile(conf, "daemon off;\nmaster_process off;\nworker_processes 1;\npid " + folder + "/nginx.pid;\n"
                    "error_log " + folder + "/error.log;\nevents { worker_connections 64; }\nhttp {\n"
                    "  access_log off;\n  client_body_temp_path " + folder + "/tmp/body;\n"
                    "  proxy_temp_path " + folder + "/tmp/proxy;\n  fastcgi_temp_path " + folder + "/tmp/fcgi;\n"
                    "  uwsgi_temp_path " + folder + "/tmp/uwsgi;\n  scgi_temp_path " + folder + "/tmp/scgi;\n"
                    "  server {\n    listen 127.0.0.1:" + std::to_string(port_) + ";\n    root " + root + ";\n  }\n}\n");
    process_ = std::make_unique<PeerProcess>(
        std::vector<std::string>{"/usr/sbin/nginx", "-p", folder, "-c", conf, "-e", folder + "/error.log"},
        folder + "/stdout");
    Eventually([&] { return zevtest::LoopbackAccepts(port_); }, 20);
  }
  std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  int port_;
  std::unique_ptr<PeerProcess> process_;
};

// python3 -m http.server serving `root` on a loopback port.
class PythonHttpServer {
 public:
  PythonHttpServer(const std::string& folder, const std::string& root)
      : port_(zevtest::FreeLoopbackPort()) {
    fs::create_directories(folder);
    process_ = std::make_unique<PeerProcess>(
        std::vector<std::string>{"/usr/bin/python3", "-m", "http.server", std::to_string(port_), "--bind", "127.0.0.1",
                                 "--directory", root},
        folder + "/stdout");
    Eventually([&] { return zevtest::LoopbackAccepts(port_); }, 20);
  }
  std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  int port_;
  std::unique_ptr<PeerProcess> process_;
};

}  // namespace html_net
