#pragma once
// A stand-in for ZEVauth that records how the shell calls it: built as a
// module exporting the twelve ordinals (or fewer) plus "FakeAuthState",
// which hands the test this record. Results are scripted per call.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace shell_login_test {

struct FakeAuthState {
  std::mutex lock;
  int initCalls = 0;
  std::vector<uint8_t> initRecord;
  int initResult = 0;
  std::vector<std::string> dirServers;
  int addDirResult = 0;
  int loginCalls = 0;
  std::vector<std::vector<uint8_t>> loginRequests;
  // Results of the next logins in order; the last one repeats (0 when empty).
  std::vector<int> loginResults;
  uint32_t userId = 4242;
  int encryptCalls = 0, decryptCalls = 0;

  void Reset() {
    std::lock_guard guard(lock);
    initCalls = loginCalls = encryptCalls = decryptCalls = 0;
    initRecord.clear();
    initResult = addDirResult = 0;
    dirServers.clear();
    loginRequests.clear();
    loginResults.clear();
    userId = 4242;
  }
};

using FakeAuthStateFn = FakeAuthState* (*)();

}  // namespace shell_login_test
