// The recording stand-in for ZEVauth (FakeAuthState.h). FAKE_AUTH_INIT_ONLY
// builds a module with AuthInit and AuthAddDirServer alone;
// FAKE_AUTH_NO_INIT one without AuthInit.
#include <algorithm>
#include <cstring>

#include "FakeAuthState.h"
#include "plat/module.h"

namespace {

using shell_login_test::FakeAuthState;

// One state per loaded module, built on first use; the entry exported as FakeAuthState hands out
// its address, so the test reads the object these functions write.
FakeAuthState& State() {
  static FakeAuthState state;
  return state;
}

FakeAuthState* FakeAuthStateEntry() { return &State(); }

[[maybe_unused]] int Init(const uint8_t* record) {
  auto& s = State();
  std::lock_guard guard(s.lock);
  ++s.initCalls;
  // Copies the bytes, so the test can look at the record after the call has returned; the caller
  // must supply 272 readable bytes.
  s.initRecord.assign(record, record + 272);
  return s.initResult;
}

int AddDirServer(const char* text) {
  auto& s = State();
  std::lock_guard guard(s.lock);
  s.dirServers.emplace_back(text);
  return s.addDirResult;
}

[[maybe_unused]] int Login(const uint8_t* request, uint8_t* result) {
  auto& s = State();
  std::lock_guard guard(s.lock);
  // Takes the index before counting, so the first login reads entry 0. With {-2, 0} the answers
  // run -2, 0, 0; with {-10} every login answers -10.
  const size_t index = static_cast<size_t>(s.loginCalls++);
  s.loginRequests.emplace_back(request, request + 648);
  const int answer = s.loginResults.empty() ? 0 : s.loginResults[std::min(index, s.loginResults.size() - 1)];
  // Bytes 4 to 7 of the result carry the user id on success; a failed login leaves the result as
  // the caller passed it.
  if (answer == 0) std::memcpy(result + 4, &s.userId, 4);
  return answer;
}

// The identity with a length prefix, so the shell's block round-trips.
[[maybe_unused]] int Encrypt(const uint8_t*, int keyLength, const uint8_t* data, int length, uint8_t* out, int* size) {
  ++State().encryptCalls;
  if (keyLength != 31) return -1;
  const int needed = length;
  // Worked out before *size is overwritten: it holds the buffer's capacity on the way in and the
  // needed count on the way out. A null out is thus a size query answering 0, and a buffer too
  // small answers 1 without a copy.
  const bool fits = out && *size >= needed;
  *size = needed;
  if (!out) return 0;
  if (!fits) return 1;
  std::memcpy(out, data, static_cast<size_t>(length));
  return 0;
}

// Runs through Encrypt, so the same key length and size rules hold and one decrypt raises both
// counters.
[[maybe_unused]] int Decrypt(const uint8_t* key, int keyLength, const uint8_t* data, int length, uint8_t* out, int* size) {
  ++State().decryptCalls;
  return Encrypt(key, keyLength, data, length, out, size);
}

[[maybe_unused]] int PrivateDecrypt(const uint8_t*, int, uint8_t*, int* size) {
  if (size) *size = 0;
  return 0;
}
[[maybe_unused]] int GetCertificate(uint8_t*, int* size) {
  if (size) *size = 0;
  return -12;
}
[[maybe_unused]] int CreateProfile(uint8_t*) { return -12; }
[[maybe_unused]] int ProfileOut(uint8_t*, int*) { return -12; }
[[maybe_unused]] int QueryProfile(int, int*) { return -12; }
[[maybe_unused]] int LastError(int* detail, char*) {
  if (detail) *detail = 0;
  return 0;
}

}  // namespace

#if defined(FAKE_AUTH_INIT_ONLY)
ZEV_MODULE_EXPORTS({"FakeAuthState", nullptr, 0, FakeAuthStateEntry}, {nullptr, nullptr, 1, Init},
                   {nullptr, nullptr, 2, AddDirServer});
#elif defined(FAKE_AUTH_NO_INIT)
ZEV_MODULE_EXPORTS({"FakeAuthState", nullptr, 0, FakeAuthStateEntry}, {nullptr, nullptr, 2, AddDirServer},
                   {nullptr, nullptr, 3, Login});
#else
ZEV_MODULE_EXPORTS({"FakeAuthState", nullptr, 0, FakeAuthStateEntry}, {nullptr, nullptr, 1, Init},
                   {nullptr, nullptr, 2, AddDirServer}, {nullptr, nullptr, 3, Login},
                   {nullptr, nullptr, 4, Encrypt}, {nullptr, nullptr, 5, Decrypt},
                   {nullptr, nullptr, 6, PrivateDecrypt}, {nullptr, nullptr, 7, GetCertificate},
                   {nullptr, nullptr, 8, CreateProfile}, {nullptr, nullptr, 9, ProfileOut},
                   {nullptr, nullptr, 10, ProfileOut}, {nullptr, nullptr, 11, QueryProfile},
                   {nullptr, nullptr, 12, LastError});
#endif
