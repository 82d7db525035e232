// zevtestbed: the directory, authentication and profile servers on loopback.
//
//   zevtestbed --dir-port N --auth-port N --profile-port N --keys DIR
//              --store FILE [--control FILE] [--ready FILE] [--record FILE]
//              [--auth-list a.b.c.d:port,...] [--profile-list ...]
//              [--cert-lifetime SECONDS] [--exit-with-parent 1]
//
// The control file holds lines key=value, read again before every reply:
// target=dir|auth|profile, mode=stall|close|oversized|bytewise|delay,
// delay=MS, malformed=<kind>, where kind is one of dir-status, dir-noaddr,
// dir-empty, dir-short, login-short, peer-short, keyblock-status, keyblock-unsigned, keyblock-bigkey,
// login-status, login-echo, login-entrytype, login-entrylength, login-secret,
// login-bigkey, peer-challenge, peer-badcert, peer-bigkey, peer-positive,
// peer-shortkey, profile-status.
// keyblock=N changes the key block to id N at once (logins naming another
// id are refused with -1503); keyblock-in-reply=N hands block N over in the
// next successful login reply. Every request is checked field by field and
// refused when its form differs (-1500 for logins and profile requests,
// negative statuses of their own for the other messages). --record appends
// each message received as "dir|auth|profile HEX" lines.
// Member names and profiles are kept in the --store file. Stop it with SIGTERM.
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "TestbedServer.h"

namespace {
volatile std::sig_atomic_t stopping = 0;
void onSignal(int) { stopping = 1; }

std::vector<std::string> splitList(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ','))
    if (!item.empty()) out.push_back(item);
  return out;
}
}  // namespace

int main(int argc, char** argv) {
  testbed::ServerOptions options;
  std::string ready;
  bool haveAuthList = false, haveProfileList = false, exitWithParent = false;
  const pid_t parent = getppid();
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i], value = argv[i + 1];
    if (key == "--dir-port") options.dirPort = uint16_t(std::atoi(value.c_str()));
    else if (key == "--auth-port") options.authPort = uint16_t(std::atoi(value.c_str()));
    else if (key == "--profile-port") options.profilePort = uint16_t(std::atoi(value.c_str()));
    else if (key == "--keys") options.keysDir = value;
    else if (key == "--store") options.storePath = value;
    else if (key == "--control") options.controlPath = value;
    else if (key == "--record") options.recordPath = value;
    else if (key == "--exit-with-parent") exitWithParent = value == "1";
    else if (key == "--ready") ready = value;
    else if (key == "--cert-lifetime") options.certificateLifetime = uint32_t(std::atoi(value.c_str()));
    else if (key == "--auth-list") options.authList = splitList(value), haveAuthList = true;
    else if (key == "--profile-list") options.profileList = splitList(value), haveProfileList = true;
    else {
      std::fprintf(stderr, "zevtestbed: unknown option %s\n", key.c_str());
      return 2;
    }
  }
  if (!haveAuthList && options.authPort) options.authList = {"127.0.0.1:" + std::to_string(options.authPort)};
  if (!haveProfileList && options.profilePort)
    options.profileList = {"127.0.0.1:" + std::to_string(options.profilePort)};
  std::signal(SIGTERM, onSignal);
  std::signal(SIGINT, onSignal);
  // A test that dies without stopping its servers takes them along.
  if (exitWithParent && (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent)) return 1;
  testbed::TestbedServer server(options);
  if (!server.Start()) return 1;
  if (!ready.empty()) std::ofstream(ready) << "ready\n";
  while (!stopping) server.RunOnce();
  return 0;
}
