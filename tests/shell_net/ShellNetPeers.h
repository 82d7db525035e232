#pragma once
// The update and configuration servers of the shell's network tests: nginx
// on a loopback port serving a folder, with an access log that tells which
// paths were asked for and when, optionally slowed down so that transfers
// overlap. Started by the test, stopped by its pid.
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../html_net/NetPeers.h"
#include "../plat/paths/scratch_folder.h"

namespace shell_net {

namespace fs = std::filesystem;
using html_net::Eventually;
using html_net::PeerProcess;

struct LoggedRequest {
  std::string path;
  int status = 0;
  double start = 0;  // seconds
  double end = 0;
};

class UpdateServer {
 public:
  // rateLimit: nginx's limit_rate for every reply ("" for none), e.g. "200k".
  UpdateServer(const std::string& folder, const std::string& root, const std::string& rateLimit = "")
      : folder_(folder), port_(zevtest::FreeLoopbackPort()) {
    fs::create_directories(folder + "/tmp");
    const std::string conf = folder + "/nginx.conf";
    std::ofstream(conf) << "daemon off;\nmaster_process off;\nworker_processes 1;\npid " << folder
                        << "/nginx.pid;\nerror_log " << folder << "/error.log;\nevents { worker_connections 64; }\n"
                        << "http {\n  log_format timed '$msec $request_time $status $request_uri';\n"
                        << "  access_log " << folder << "/access.log timed;\n"
                        << "  client_body_temp_path " << folder << "/tmp/body;\n  proxy_temp_path " << folder
                        << "/tmp/proxy;\n  fastcgi_temp_path " << folder << "/tmp/fcgi;\n  uwsgi_temp_path " << folder
                        << "/tmp/uwsgi;\n  scgi_temp_path " << folder << "/tmp/scgi;\n"
                        << "  server {\n    listen 127.0.0.1:" << port_ << ";\n    root " << root << ";\n"
                        << "    location = /.status { stub_status; access_log off; }\n"
                        << (rateLimit.empty() ? "" : "    limit_rate " + rateLimit + ";\n") << "  }\n}\n";
    process_ = std::make_unique<PeerProcess>(
        std::vector<std::string>{"/usr/sbin/nginx", "-p", folder, "-c", conf, "-e", folder + "/error.log"},
        folder + "/stdout");
    Eventually([&] { return zevtest::LoopbackAccepts(port_); }, 20);
  }
  int Port() const { return port_; }
  std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }

  // The requests logged so far. nginx writes a request's line as the request
  // ends, just after its reply went out, so a client may have its reply
  // before the line is there: the log is read once nginx holds no connection
  // but the status query's own (or after a bound, for a client still busy).
  std::vector<LoggedRequest> Requests() const {
    Eventually([&] { return html_net::LoopbackGet(port_, "/.status").find("Active connections: 1 ") != std::string::npos; }, 5);
    std::vector<LoggedRequest> requests;
    std::ifstream log(folder_ + "/access.log");
    for (std::string line; std::getline(log, line);) {
      std::istringstream fields(line);
      LoggedRequest r;
      double took = 0;
      fields >> r.end >> took >> r.status >> r.path;
      r.start = r.end - took;
      requests.push_back(r);
    }
    return requests;
  }
  int CountOf(const std::string& path) const {
    int n = 0;
    for (const LoggedRequest& r : Requests()) n += r.path == path;
    return n;
  }

 private:
  std::string folder_;
  int port_;
  std::unique_ptr<PeerProcess> process_;
};

// Compresses data with mscompress and returns the compressed bytes.
inline std::string Mscompress(const std::string& workFolder, const std::string& data) {
  fs::create_directories(workFolder);
  // mscompress leaves an existing NAME_ alone: a new name every time.
  static int serial = 0;
  const std::string in = workFolder + "/in" + std::to_string(++serial);
  std::ofstream(in, std::ios::binary) << data;
  const std::string command = "mscompress '" + in + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return {};
  return testing_support::readFile(in + "_");
}

}  // namespace shell_net
