#pragma once
// nginx serving a folder on a free loopback port for a benchmark's run, in
// a private folder of its own; stopped by its pid and removed at the end.
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackPorts.h"

extern char** environ;

namespace zevbench {

class LoopbackNginx {
 public:
  // A new private folder (its name begins with prefix) whose www/ nginx
  // serves; fill it before the first request.
  explicit LoopbackNginx(const std::string& prefix) {
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) return;
    folder_ = pattern;
    std::filesystem::create_directories(folder_ + "/www");
    port_ = zevtest::FreeLoopbackPort();
    const std::string conf = folder_ + "/nginx.conf";
    std::ofstream(conf) << "daemon off;\nmaster_process off;\npid " << folder_ << "/nginx.pid;\nerror_log " << folder_
                        << "/error.log;\nevents { worker_connections 256; }\nhttp {\n access_log off;\n"
                        << " client_body_temp_path " << folder_ << "/b;\n proxy_temp_path " << folder_ << "/p;\n"
                        << " fastcgi_temp_path " << folder_ << "/f;\n uwsgi_temp_path " << folder_ << "/u;\n"
                        << " scgi_temp_path " << folder_ << "/s;\n server { listen 127.0.0.1:" << port_ << "; root "
                        << folder_ << "/www; }\n}\n";
    std::vector<std::string> argv = {"/usr/sbin/nginx", "-p", folder_, "-c", conf, "-e", folder_ + "/error.log"};
    std::vector<char*> args;
    for (auto& s : argv) args.push_back(s.data());
    args.push_back(nullptr);
    if (posix_spawn(&pid_, args[0], nullptr, nullptr, args.data(), environ) != 0) pid_ = -1;
    for (int i = 0; i < 500 && pid_ > 0 && !zevtest::LoopbackAccepts(port_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~LoopbackNginx() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  LoopbackNginx(const LoopbackNginx&) = delete;
  LoopbackNginx& operator=(const LoopbackNginx&) = delete;

  bool Ready() const { return pid_ > 0 && zevtest::LoopbackAccepts(port_); }
  int Port() const { return port_; }
  std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }
  // The private folder (www/ below it is served).
  const std::string& Folder() const { return folder_; }

 private:
  std::string folder_;
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace zevbench
