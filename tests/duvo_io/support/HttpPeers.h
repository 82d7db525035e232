#pragma once
// The real HTTP peers of the request queue's tests, each started in a folder
// of its own on a loopback port and stopped by its pid: nginx (with a config
// written here), python3 -m http.server, and the scripted fault server.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "LoopbackPorts.h"
#include "support/IoTestFolder.h"
#include "support/Process.h"

namespace httppeers {

// Every peer runs under timeout(1): stopped by its pid normally (timeout
// passes the signal on), it still ends by itself should a test crash.
inline const std::string kPeerLifetime = "600";

// True once something accepts connections on the port (waits up to 10 s).
inline bool waitForPort(uint16_t port) {
  for (int i = 0; i < 500; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool up = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    if (up) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

inline std::string nginxBinary() {
  for (const char* p : {"/usr/sbin/nginx", "/usr/bin/nginx"})
    if (std::filesystem::exists(p)) return p;
  return "";
}

// nginx serving folder()/www, logging "$connection $request" per request.
class Nginx {
 public:
  explicit Nginx(const std::string& name) : dir_(name) {
    std::filesystem::create_directories(dir_.file("www"));
    std::filesystem::create_directories(dir_.file("tmp"));
    port_ = zevtest::FreeLoopbackPort();
    std::ofstream conf(dir_.file("nginx.conf"));
    conf << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
         << "error_log " << dir_.file("error.log") << ";\npid " << dir_.file("nginx.pid") << ";\n"
         << "events { worker_connections 64; }\nhttp {\n"
         << "  log_format byconn '$connection $request';\n"
         << "  access_log " << dir_.file("access.log") << " byconn;\n"
         << "  client_body_temp_path " << dir_.file("tmp") << ";\n  proxy_temp_path " << dir_.file("tmp")
         << ";\n  fastcgi_temp_path " << dir_.file("tmp") << ";\n  uwsgi_temp_path " << dir_.file("tmp")
         << ";\n  scgi_temp_path " << dir_.file("tmp") << ";\n"
         << "  keepalive_timeout 30;\n  resolver_timeout 1s;\n"
         << "  server { listen 127.0.0.1:" << port_ << "; root " << dir_.file("www") << "; }\n}\n";
    conf.close();
    process_ = std::make_unique<Process>(
        std::vector<std::string>{"timeout", kPeerLifetime, nginxBinary(), "-p", dir_.str(), "-c",
                                 dir_.file("nginx.conf"), "-e", dir_.file("error.log")},
        "", dir_.file("stdout.log"), false, dir_.file("stderr.log"));
    ready_ = process_->started() && waitForPort(port_);
  }
  bool ready() const { return ready_; }
  uint16_t port() const { return port_; }
  const IoTestFolder& folder() const { return dir_; }
  void put(const std::string& name, const std::string& bytes) const { dir_.write("www/" + name, bytes); }
  std::string accessLog() const { return dir_.read("access.log"); }

 private:
  IoTestFolder dir_;
  uint16_t port_ = 0;
  std::unique_ptr<Process> process_;
  bool ready_ = false;
};

// python3 -m http.server on folder()/www (HTTP/1.0: one response per connection).
class PythonHttpServer {
 public:
  explicit PythonHttpServer(const std::string& name) : dir_(name) {
    std::filesystem::create_directories(dir_.file("www"));
    port_ = zevtest::FreeLoopbackPort();
    process_ = std::make_unique<Process>(std::vector<std::string>{"timeout", kPeerLifetime, "python3", "-m",
                                                                  "http.server", "--bind",
                                                                  "127.0.0.1", "--directory", dir_.file("www"),
                                                                  std::to_string(port_)},
                                         "", dir_.file("server.log"), false, dir_.file("server.log"));
    ready_ = process_->started() && waitForPort(port_);
  }
  bool ready() const { return ready_; }
  uint16_t port() const { return port_; }
  void put(const std::string& name, const std::string& bytes) const { dir_.write("www/" + name, bytes); }

 private:
  IoTestFolder dir_;
  uint16_t port_ = 0;
  std::unique_ptr<Process> process_;
  bool ready_ = false;
};

// The scripted fault server in `mode` (see net/scripted_http_server.py).
class ScriptedServer {
 public:
  ScriptedServer(const std::string& mode, const std::string& name) : dir_(name) {
    std::string script = std::string(ZEV_TEST_SOURCE_DIR) + "/tests/duvo_io/net/scripted_http_server.py";
    process_ = std::make_unique<Process>(
        std::vector<std::string>{"timeout", kPeerLifetime, "python3", script, mode, dir_.str()}, "", "", true,
        dir_.file("stderr.log"));
    port_ = static_cast<uint16_t>(std::atoi(process_->readLine().c_str()));
  }
  bool ready() const { return port_ != 0; }
  uint16_t port() const { return port_; }
  std::string hostAndPort() const { return "127.0.0.1:" + std::to_string(port_); }
  // The n-th request read (1-based), "" when there was none.
  std::string request(int n) const { return dir_.read("req-" + std::to_string(n) + ".bin"); }
  int requestCount() const {
    int n = 0;
    while (std::filesystem::exists(dir_.file("req-" + std::to_string(n + 1) + ".bin"))) ++n;
    return n;
  }
  std::string connections() const { return dir_.read("connections.log"); }

 private:
  IoTestFolder dir_;
  uint16_t port_ = 0;
  std::unique_ptr<Process> process_;
};

}  // namespace httppeers
